#include "app/Edition.h"

const TEditionTexts &EnglishEdition()
{
    static const TEditionTexts texts{
        .ApplicationTitle = QStringLiteral("Orvel Currency Calculator"),
        .MainCaption = QStringLiteral("Orvel Currency Converter"),
        .NoRatesMessage = QStringLiteral("No currency conversion rates have been found!"),
        .UpdatePrefix = QStringLiteral("Last conversion rate update: "),
        .EuroLine = QStringLiteral("EUR=1.00"),
        .ForeignSeparator = QLatin1Char(','),
        .OwnSeparator = QLatin1Char('.'),
        .AboutText = QStringLiteral("This software has been developed by Harthorne Media GmbH."),
        .DescriptionsInGerman = false,
        .InvalidFloat = QStringLiteral("'%1' is not a valid floating point value"),
        .InvalidInteger = QStringLiteral("'%1' is not a valid integer value"),
        .DivisionByZero = QStringLiteral("Floating point division by zero"),
        .InvalidOperation = QStringLiteral("Invalid floating point operation"),
        .Overflow = QStringLiteral("Floating point overflow"),
        .CannotOpenFile = QStringLiteral("Cannot open file \"%1\". %2"),
        .FileNotFound = QStringLiteral("The file does not exist"),
        .FileIsFolder = QStringLiteral("It is a folder"),
        .FileAccessDenied = QStringLiteral("Access denied"),
        .FileUnreadable = QStringLiteral("The file cannot be read"),
        .OutOfMemory = QStringLiteral("Out of memory"),
        .UnknownError = QStringLiteral("Unknown error"),
        .InvalidPicture = QStringLiteral("Invalid PNG picture: %1"),
        .PictureDetails = true,
        .PictureNoMemory = QStringLiteral("Not enough memory to read the PNG picture"),
        .PictureTooWide = QStringLiteral(
            "PNG picture too large: %1 x %2 pixels (at most %3 in either direction)"),
        .PictureTooManyPixels =
            QStringLiteral("PNG picture too large: %1 x %2 pixels (at most %3 pixels in all)"),
        .PictureFileTooLarge =
            QStringLiteral("PNG picture too large: the file holds %1 bytes (at most %2)"),
        .QtTranslation = QString(),
    };
    return texts;
}

const TEditionTexts &GermanEdition()
{
    static const TEditionTexts texts{
        .ApplicationTitle = QStringLiteral("Orvel Währungsrechner"),
        .MainCaption = QStringLiteral("Orvel Währungsrechner"),
        .NoRatesMessage = QStringLiteral("Es wurden keine Umrechnungskurse gefunden!"),
        .UpdatePrefix = QStringLiteral("Letztes Kurs-Update: "),
        .EuroLine = QStringLiteral("EUR=1,00"),
        .ForeignSeparator = QLatin1Char('.'),
        .OwnSeparator = QLatin1Char(','),
        .AboutText =
            QStringLiteral("Diese Software wurde von der Harthorne Media GmbH entwickelt."),
        .DescriptionsInGerman = true,
        .InvalidFloat = QStringLiteral("'%1' ist kein gültiger Gleitkommawert"),
        .InvalidInteger = QStringLiteral("'%1' ist kein gültiger Integerwert"),
        .DivisionByZero = QStringLiteral("Gleitkommadivision durch Null"),
        .InvalidOperation = QStringLiteral("Ungültige Gleitkommaoperation"),
        .Overflow = QStringLiteral("Gleitkommaüberlauf"),
        .CannotOpenFile = QStringLiteral("Datei \"%1\" kann nicht geöffnet werden. %2"),
        .FileNotFound = QStringLiteral("Die Datei existiert nicht"),
        .FileIsFolder = QStringLiteral("Es ist ein Ordner"),
        .FileAccessDenied = QStringLiteral("Zugriff verweigert"),
        .FileUnreadable = QStringLiteral("Die Datei kann nicht gelesen werden"),
        .OutOfMemory = QStringLiteral("Zu wenig Arbeitsspeicher"),
        .UnknownError = QStringLiteral("Unbekannter Fehler"),
        .InvalidPicture = QStringLiteral("Ungültiges PNG-Bild"),
        .PictureDetails = false,
        .PictureNoMemory = QStringLiteral("Zu wenig Arbeitsspeicher für das PNG-Bild"),
        .PictureTooWide =
            QStringLiteral("PNG-Bild zu groß: %1 x %2 Pixel (höchstens %3 in jeder Richtung)"),
        .PictureTooManyPixels =
            QStringLiteral("PNG-Bild zu groß: %1 x %2 Pixel (höchstens %3 Pixel insgesamt)"),
        .PictureFileTooLarge =
            QStringLiteral("PNG-Bild zu groß: Die Datei enthält %1 Bytes (höchstens %2)"),
        .QtTranslation = QStringLiteral("qtbase_de"),
    };
    return texts;
}
