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
        .AboutText = QStringLiteral("Diese Software wurde von der Harthorne Media GmbH entwickelt."),
        .DescriptionsInGerman = true,
        .InvalidFloat = QStringLiteral("'%1' ist kein gültiger Gleitkommawert"),
        .InvalidInteger = QStringLiteral("'%1' ist kein gültiger Integerwert"),
        .DivisionByZero = QStringLiteral("Gleitkommadivision durch Null"),
        .InvalidOperation = QStringLiteral("Ungültige Gleitkommaoperation"),
        .Overflow = QStringLiteral("Gleitkommaüberlauf"),
        .QtTranslation = QStringLiteral("qtbase_de"),
    };
    return texts;
}
