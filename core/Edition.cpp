/*
 * Fills one table of texts and rules for the English edition and one for the German, each built
 * inside its own function and handed out by constant reference. Code such as ReadRateFile and
 * TRateDetails reaches a table through Edition(), so the same calling code serves both programs.
 * Some entries are rules and not wording: the two separators and the euro line steer how the rate
 * table is made. A text has to take the same placeholders in both tables, because callers pass the
 * same arguments to either; InvalidPicture differs, and PictureDetails tells the caller so.
 */
#include "core/Edition.h"

// The table is a local static, so it is built at the first call, once even if several threads call
// together, and later calls cost only a check. Being built on demand, it can also be used while
// other static objects are still being set up.
const TEditionTexts &EnglishEdition()
{
    static const TEditionTexts texts{
        .ApplicationTitle = QStringLiteral("Orvel Currency Calculator"),
        .MainCaption = QStringLiteral("Orvel Currency Converter"),
        .NoRatesMessage = QStringLiteral("No currency conversion rates have been found!"),
        .UpdatePrefix = QStringLiteral("Last conversion rate update: "),
        .UpdateChecking = QStringLiteral(" (checking for newer rates…)"),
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
        .PictureFileTooLarge = QStringLiteral(
            "PNG picture too large: the file holds %L1\u00a0bytes (at\u00a0most\u00a0%L2)"),
        .RateFileTooLarge = QStringLiteral(
            "Rate file too large: the file holds %L1\u00a0bytes (at\u00a0most\u00a0%L2)"),
        .QtTranslation = QString(),
        .DesktopId = QStringLiteral("org.example.Vallumo.English"),
        .StoreFolder = QStringLiteral("vallumo"),
        .FirstAmount = {QStringLiteral("Amount in the first currency"),
                        QStringLiteral("Type an amount to convert it into the second currency.")},
        .SecondAmount = {QStringLiteral("Amount in the second currency"),
                         QStringLiteral("Type an amount to convert it into the first currency.")},
        .FirstSteps = {QStringLiteral("First amount up and down"),
                       QStringLiteral("Raises or lowers the first amount by one.")},
        .SecondSteps = {QStringLiteral("Second amount up and down"),
                        QStringLiteral("Raises or lowers the second amount by one.")},
        .FirstCurrency = {QStringLiteral("First currency"),
                          QStringLiteral("The currency of the first amount.")},
        .SecondCurrency = {QStringLiteral("Second currency"),
                           QStringLiteral("The currency of the second amount.")},
        .AboutButton = {QStringLiteral("About this program"),
                        QStringLiteral("Shows who made this program and its home page.")},
        .Banner = {QStringLiteral("Advertisement"),
                   QStringLiteral("Opens the maker's home page in the web browser.")},
        .HomePageLink = {QStringLiteral("Home page"),
                         QStringLiteral("Opens %1 in the web browser.")},
        .OkButton = {QStringLiteral("OK"), QStringLiteral("Closes this window.")},
    };
    // The reference stays valid until the program's statics are destroyed, so callers may keep it
    // in a local reference, as ReadRateFile does with Edition(), and need not copy the many
    // strings.
    return texts;
}

// Works as EnglishEdition does, with a static of its own. Both functions can be called in one
// program whichever edition Edition() returns, so the two tables can exist side by side and be
// compared field by field.
const TEditionTexts &GermanEdition()
{
    // The separators are the English ones swapped: a point in the rate file becomes a comma, so
    // 1.25 is kept as 1,25, and EuroLine is written 1,00 to match. Change one of the three and the
    // others must follow, or the table would mix two notations. InvalidPicture has no %1 because
    // PictureDetails is false; setting the flag calls for the placeholder too. Where a sentence is
    // split over two literals, the compiler joins them without a gap, so the first part must end
    // in its blank. The umlauts stand unescaped, so the file has to stay in UTF-8.
    static const TEditionTexts texts{
        .ApplicationTitle = QStringLiteral("Orvel Währungsrechner"),
        .MainCaption = QStringLiteral("Orvel Währungsrechner"),
        .NoRatesMessage = QStringLiteral("Es wurden keine Umrechnungskurse gefunden!"),
        .UpdatePrefix = QStringLiteral("Letztes Kurs-Update: "),
        .UpdateChecking = QStringLiteral(" (Suche nach neueren Kursen …)"),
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
        .PictureFileTooLarge = QStringLiteral(
            "PNG-Bild zu groß: Die Datei enthält %L1\u00a0Bytes (höchstens\u00a0%L2)"),
        .RateFileTooLarge = QStringLiteral(
            "Kursdatei zu groß: Die Datei enthält %L1\u00a0Bytes (höchstens\u00a0%L2)"),
        .QtTranslation = QStringLiteral("qtbase_de"),
        .DesktopId = QStringLiteral("org.example.Vallumo.German"),
        .StoreFolder = QStringLiteral("vallumo-de"),
        .FirstAmount = {QStringLiteral("Betrag in der ersten Währung"),
                        QStringLiteral("Einen Betrag eingeben, um ihn in die zweite Währung "
                                       "umzurechnen.")},
        .SecondAmount = {QStringLiteral("Betrag in der zweiten Währung"),
                         QStringLiteral("Einen Betrag eingeben, um ihn in die erste Währung "
                                        "umzurechnen.")},
        .FirstSteps = {QStringLiteral("Erster Betrag auf und ab"),
                       QStringLiteral("Erhöht oder senkt den ersten Betrag um eins.")},
        .SecondSteps = {QStringLiteral("Zweiter Betrag auf und ab"),
                        QStringLiteral("Erhöht oder senkt den zweiten Betrag um eins.")},
        .FirstCurrency = {QStringLiteral("Erste Währung"),
                          QStringLiteral("Die Währung des ersten Betrags.")},
        .SecondCurrency = {QStringLiteral("Zweite Währung"),
                           QStringLiteral("Die Währung des zweiten Betrags.")},
        .AboutButton = {QStringLiteral("Über dieses Programm"),
                        QStringLiteral("Zeigt, wer dieses Programm gemacht hat, und seine "
                                       "Homepage.")},
        .Banner = {QStringLiteral("Werbung"),
                   QStringLiteral("Öffnet die Homepage des Herstellers im Webbrowser.")},
        .HomePageLink = {QStringLiteral("Homepage"), QStringLiteral("Öffnet %1 im Webbrowser.")},
        .OkButton = {QStringLiteral("OK"), QStringLiteral("Schließt dieses Fenster.")},
    };
    // As with the English table, this is a reference to the one static object, never a copy.
    return texts;
}
