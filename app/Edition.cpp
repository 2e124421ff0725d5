/*
 * Holds the wording and number signs of the two editions as two read-only tables of the same type,
 * one English and one German. Edition() hands out one of them, chosen when the program is built,
 * and the windows and the start-up code read their texts through it. Both functions are compiled
 * into either edition, since the about window takes its first label text from the German table
 * even in an English build. Each table is filled on the first call of its function, and later
 * calls return the same object.
 */
#include "app/Edition.h"

// The start asks for the application title before the QApplication exists, so nothing in this
// table may need an application object; plain string literals do not.
const TEditionTexts &EnglishEdition()
{
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new text goes at the same place here and there. The euro line carries the edition's own
    // decimal sign: "EUR=1.00" goes with OwnSeparator '.', and ForeignSeparator is the other
    // edition's sign. A %1 must survive rewording, because callers fill it with arg(): the home
    // page's description becomes "Opens ADDRESS in the web browser."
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
        .DesktopId = QStringLiteral("org.example.Vallumo.English"),
        .FirstAmount = {QStringLiteral("Amount in the first currency"),
                        QStringLiteral("Type an amount to convert it into the second currency.")},
        .SecondAmount = {QStringLiteral("Amount in the second currency"),
                         QStringLiteral("Type an amount to convert it into the first currency.")},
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
    // The reference stays valid until the program's static objects are destroyed, so callers may
    // keep it instead of copying the texts.
    return texts;
}

// In an English build this runs when the about window is first made; FormShow then replaces the
// German note before the window appears.
const TEditionTexts &GermanEdition()
{
    // The signs are swapped against the English table: ',' is the own one, as in "EUR=1,00", and
    // '.' the foreign one. QtTranslation names the catalogue that SetUpApplication looks for in
    // Qt's translations folder; if it cannot be loaded, the start goes on without it. The umlauts
    // need the compiler to read this source as UTF-8.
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
        .DesktopId = QStringLiteral("org.example.Vallumo.German"),
        .FirstAmount = {QStringLiteral("Betrag in der ersten Währung"),
                        QStringLiteral("Einen Betrag eingeben, um ihn in die zweite Währung "
                                       "umzurechnen.")},
        .SecondAmount = {QStringLiteral("Betrag in der zweiten Währung"),
                         QStringLiteral("Einen Betrag eingeben, um ihn in die erste Währung "
                                        "umzurechnen.")},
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
    return texts;
}
