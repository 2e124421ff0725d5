// Compiled once, linked and run as each edition: the same cases, with the
// expectations of the edition the program was linked as.

#include "TestSupport.h"

#include "about/Unit3.h"
#include "app/U_Application.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TPickerSearch.h"
#include "core/Edition.h"
#include "core/TConverter.h"
#include "core/U_Errors.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "data/U_Data.h"
#include "online/U_PngReader.h"
#include "online/U_banner.h"

#include "TestPngWriter.h"

#include "TestConfig.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

namespace {

// Checks the linked program's wording, number formats and conversions against English or German
// expectations, chosen by whether Edition() returns the same object as GermanEdition(). The window
// cases build a program folder, start a dialog recorder and then construct TForm2, so boxes raised
// during start-up are already recorded. They drive the controls and compare the texts shown. The
// default QLocale is shared by the whole process: a case that changes it saves the old one and
// puts it back before its next check, since a failed check returns from the slot at once.
const bool German = &Edition() == &GermanEdition();

// Both texts are decoded as UTF-8, so umlauts can stand in the literals as they are. The data
// functions may call it too, because the edition does not change during a run.
QString Pick(const char *english, const char *german)
{
    return QString::fromUtf8(German ? german : english);
}

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data fills a
// table, and the slot of the same name without the ending then runs once for each row, fetching
// the columns by their names.
class TestEditions : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The German default set here is what later cases fall back
    // to when they restore the locale, and the byte counts in errorBoxTexts, such as 67.108.865,
    // depend on it. A case that left another locale behind would make those rows fail.
    void initTestCase()
    {
        // A user whose regional settings write "1,5".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SetUpApplication();
    }

    // Every edition converts under every common number format: the rate
    // table is read in its own separator, the amount fields show the
    // user's, at start and after the user changes them.
    void convertsUnderEveryNumberFormat_data()
    {
        QTest::addColumn<QString>("locale");
        // The rate used is 1.2346, so 10 EUR give 12.346, which is shown rounded to two places:
        // 12,35 or 12.35.
        QTest::addColumn<QString>("amount"); // 10 EUR in USD, as ed2 shows it
        QTest::newRow("decimal comma, point grouping (de_DE)") << "de_DE"
                                                               << "12,35";
        QTest::newRow("decimal point (en_US)") << "en_US"
                                               << "12.35";
        // This row separates language from number format: the locale is English, yet the amount
        // has to appear with a comma.
        QTest::newRow("English with a decimal comma (en_DK)") << "en_DK"
                                                              << "12,35";
    }

    void convertsUnderEveryNumberFormat()
    {
        QFETCH(QString, locale);
        QFETCH(QString, amount);
        // A default-constructed QLocale copies the current default, so this keeps the locale to
        // return to after the form is built.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        TProgramFolder folder;
        // The two rates use different decimal separators on purpose. Either edition has to read
        // both, so one of the two lines is foreign to it in each run.
        folder.WriteRates("USD=1.2346\r\nJPY=150,5\r\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        // The form has to keep the locale it was built under. In the en_US row the default is
        // German again from here on, yet ed2 is still expected to show 12.35.
        QLocale::setDefault(before);

        QCOMPARE(form.windowTitle(), Pick("Orvel Currency Converter", "Orvel Währungsrechner"));
        QCOMPARE(form.cur2->EntryText(1), Pick("USD US Dollar", "USD US-Dollar"));
        // EUR heads the list with rate 1 although the file does not name it. The list is written
        // in the edition's separator, not the user's: the German edition turns 1.2346 into 1,2346,
        // and the English one turns 150,5 into 150.5, whatever locale the row sets.
        QCOMPARE(TForm2Probe::Converter(form).RateList().ToStringList(),
                 German ? QStringList({"EUR=1,00", "USD=1,2346", "JPY=150,5"})
                        : QStringList({"EUR=1.00", "USD=1.2346", "JPY=150.5"}));
        // The numeric rates are checked apart from their texts: a separator misread as grouping
        // would give 12346 or 1505 here.
        QCOMPARE(TForm2Probe::Converter(form).GetRate(QStringLiteral("USD")), 1.2346);
        QCOMPARE(TForm2Probe::Converter(form).GetRate(QStringLiteral("JPY")), 150.5);
        QCOMPARE(dialogs.Shown.size(), 0);
        QVERIFY(form.lab_update->text().startsWith(
            Pick("Last conversion rate update: ", "Letztes Kurs-Update: ")));

        form.ed1->SetValue(10);
        form.ed1Change(form.ed1); // a hidden field raises no change of its own
        QCOMPARE(form.ed2->text(), amount);

        // The user switches to the other separator while the program runs.
        const bool comma = amount.contains(QLatin1Char(','));
        // Picks the opposite convention to the row's: a row with a comma goes to en_US, and the
        // row with a point goes to de_DE.
        QLocale::setDefault(comma ? QLocale(QLocale::English, QLocale::UnitedStates)
                                  : QLocale(QLocale::German, QLocale::Germany));
        // QLocale::setDefault tells no widget about the change, so the event is sent by hand.
        // sendEvent returns after the form has handled it, which is why the new default has to be
        // in place before the call and can be taken back right after it.
        QEvent localeChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &localeChange);
        QLocale::setDefault(before);
        // Entry 2 is JPY, after EUR at 0 and USD at 1. The amount in ed1 is still 10, so ed2 has
        // to become 10 * 150.5 = 1505, now with the new grouping and decimal signs.
        form.cur2->SetSelection(2);
        form.ed1Change(form.cur2);
        QCOMPARE(form.ed2->text(), comma ? QStringLiteral("1,505.00") : QStringLiteral("1.505,00"));
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // A folder without a rate file must not keep the window from being built. Exactly one box is
    // expected, of the information kind, so a missing file is not reported as an error.
    void noRateFile()
    {
        TProgramFolder folder;
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());

        QCOMPARE(dialogs.Shown.size(), 1);
        QCOMPARE(dialogs.Shown[0].Kind, TDialogKind::Information);
        // The caption is compared on its own because the English one differs from the window title
        // checked in convertsUnderEveryNumberFormat, while the German words are the same for both.
        QCOMPARE(dialogs.Shown[0].Caption,
                 Pick("Orvel Currency Calculator", "Orvel Währungsrechner"));
        QCOMPARE(dialogs.Shown[0].Text, Pick("No currency conversion rates have been found!",
                                             "Es wurden keine Umrechnungskurse gefunden!"));
        // No file: the date 0, 30 December 1899, in the short date format.
        QCOMPARE(form.lab_update->text(),
                 Pick("Last conversion rate update: ", "Letztes Kurs-Update: ")
                     + QStringLiteral("30.12.1899"));
    }

    // The rate abc cannot be read as a number, and the constructor has to report that in a box
    // instead of letting the error escape. Only error boxes are counted here, and the text is
    // compared in the German run alone. It ends in a point that the raised message itself does not
    // have.
    void badRateInTheErrorBox()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=abc\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());

        QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
        if (German)
            QCOMPARE(dialogs.LastText(),
                     QString::fromUtf8("'abc' ist kein gültiger Gleitkommawert."));
    }

    // Each row carries a callable, not a caught error, so nothing is thrown while the table is
    // built; errorMessages calls it inside its try block. The expected texts are the bare
    // messages, without the closing point that the error box adds.
    void errorMessages_data()
    {
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("not a floating point value")
            << std::function<void()>([] { RaiseInvalidFloat(u"1.5x"); })
            << "'1.5x' is not a valid floating point value"
            << QString::fromUtf8("'1.5x' ist kein gültiger Gleitkommawert");
        QTest::newRow("not an integer") << std::function<void()>([] { RaiseInvalidInteger(u"x"); })
                                        << "'x' is not a valid integer value"
                                        << QString::fromUtf8("'x' ist kein gültiger Integerwert");
        // A value of megabytes would take the error box minutes to lay out.
        const QString hundred = QString(99, QLatin1Char('7')) + QLatin1Char('x');
        // The value is 99 sevens and an x, 100 characters in all. That is the longest value still
        // quoted whole, so no ellipsis is expected.
        QTest::newRow("value of 100 characters quoted whole")
            << std::function<void()>([hundred] { RaiseInvalidFloat(hundred); })
            << "'" + hundred + "' is not a valid floating point value"
            << "'" + hundred + QString::fromUtf8("' ist kein gültiger Gleitkommawert");
        // One character longer than a mebibyte. The quote keeps the first 100 nines and adds a
        // single U+2026, so the x that makes the value invalid does not appear in the message.
        const QString mebibyte = QString(1024 * 1024, QLatin1Char('9')) + QLatin1Char('x');
        const QString cut = QString(100, QLatin1Char('9')) + QChar(0x2026);
        QTest::newRow("value of 1 MiB cut after 100 characters")
            << std::function<void()>([mebibyte] { RaiseInvalidFloat(mebibyte); })
            << "'" + cut + "' is not a valid floating point value"
            << "'" + cut + QString::fromUtf8("' ist kein gültiger Gleitkommawert");
        // Joining the string to itself gives 200 characters, whose first 100 are the string once.
        // The expected text is therefore that string followed by the ellipsis, which shows that
        // integers are cut by the same rule as floating point values.
        QTest::newRow("long integer value cut too")
            << std::function<void()>([hundred] { RaiseInvalidInteger(hundred + hundred); })
            << "'" + hundred + QChar(0x2026) + "' is not a valid integer value"
            << "'" + hundred + QChar(0x2026) + QString::fromUtf8("' ist kein gültiger Integerwert");
        QTest::newRow("division by zero") << std::function<void()>([] { RaiseDivisionByZero(); })
                                          << "Floating point division by zero"
                                          << "Gleitkommadivision durch Null";
        QTest::newRow("invalid operation") << std::function<void()>([] { RaiseInvalidOperation(); })
                                           << "Invalid floating point operation"
                                           << QString::fromUtf8("Ungültige Gleitkommaoperation");
    }
    // Catches TError and nothing else, so an error raised as another type fails the row. If the
    // callable returns normally, QFAIL ends the row, which keeps a raise function that does
    // nothing from passing.
    void errorMessages()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(QString, english);
        QFETCH(QString, german);
        try {
            raise();
            QFAIL("no error raised");
        } catch (const TError &error) {
            QCOMPARE(error.Message(), German ? german : english);
        }
    }

    // Every message the error box can show, as the box shows it (with the
    // "." rule), in the edition's language.
    void errorBoxTexts_data()
    {
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // Taking the callable as std::function converts each lambda to the exact type of the
        // "raise" column. Streaming a lambda straight into the row would not match that column's
        // type.
        const auto row = [](const char *name, std::function<void()> raise, const QString &english,
                            const QString &german) {
            QTest::newRow(name) << raise << english << german;
        };
        // The messages quote paths with the platform's own separators, so the path is converted
        // before it is used both for the file and in the expected text. The row relies on nothing
        // existing at this place in the temporary folder.
        const QString missing =
            QDir::toNativeSeparators(QDir::tempPath() + "/vallumo-none/rates.dat");
        row(
            "a file that does not exist", [missing] { RaiseCannotOpenFile(QFile(missing)); },
            "Cannot open file \"" + missing + "\". The file does not exist.",
            "Datei \"" + missing + "\" kann nicht geöffnet werden. Die Datei existiert nicht.");
        const QString folder = QDir::toNativeSeparators(QDir::tempPath());
        row(
            "a folder", [folder] { RaiseCannotOpenFile(QFile(folder)); },
            "Cannot open file \"" + folder + "\". It is a folder.",
            "Datei \"" + folder + "\" kann nicht geöffnet werden. Es ist ein Ordner.");
        // This row and the next throw things that are not TError: a standard exception and a plain
        // int. Guarded has to catch both and give each a text in the edition's language.
        row(
            "out of memory", [] { throw std::bad_alloc(); }, "Out of memory.",
            "Zu wenig Arbeitsspeicher.");
        row(
            "an unknown error", [] { throw 42; }, "Unknown error.", "Unbekannter Fehler.");
        // The bytes do not begin with the PNG signature. The English text adds the reason after
        // the colon, while the German one stops at the general statement, so the two columns are
        // not word-for-word translations.
        row(
            "not a PNG picture", [] { ReadPng(QByteArray("GIF89a....")); },
            "Invalid PNG picture: Not a PNG file.", "Ungültiges PNG-Bild.");
        // A width of 4097 is one past the limit for a side. One bit per pixel keeps the fixture
        // small. The lambda in the row copies the finished bytes, because it runs after this
        // function has returned and its locals are gone.
        TPngFixture wide;
        wide.BitDepth = 1;
        wide.Width = 4097;
        wide.Fill([](int, int, int) { return 0; });
        const QByteArray widePng = WritePng(wide);
        // The expected text ends in a closing bracket and has no point after it, unlike the
        // messages above that end in a word. The size texts further down follow the same pattern.
        row(
            "a picture too wide", [widePng] { ReadPng(widePng); },
            "PNG picture too large: 4097 x 1 pixels (at most 4096 in either direction)",
            "PNG-Bild zu groß: 4097 x 1 Pixel (höchstens 4096 in jeder Richtung)");
        // The width of 4096 is exactly at the limit for a side and the height is well below it, so
        // only the limit on the total can refuse this picture: 4096 * 1025 = 4198400 pixels,
        // against 4194304 = 4096 * 1024.
        TPngFixture many;
        many.BitDepth = 1;
        many.Width = 4096;
        many.Height = 1025;
        many.Fill([](int, int, int) { return 0; });
        const QByteArray manyPng = WritePng(many);
        row(
            "a picture of too many pixels", [manyPng] { ReadPng(manyPng); },
            "PNG picture too large: 4096 x 1025 pixels (at most 4194304 pixels in all)",
            "PNG-Bild zu groß: 4096 x 1025 Pixel (höchstens 4194304 Pixel insgesamt)");
        const auto drawLargeBanner = [] {
            TProgramFolder folder;
            // Resizing gives the file its length without writing a picture into it. One byte over
            // the limit is enough: 67108864 + 1 = 67108865. The content does not matter, since the
            // expected message is about the size and not about an invalid PNG.
            QFile file(folder.FilePath(QStringLiteral("Vallumo.dat")));
            if (!file.open(QIODevice::WriteOnly) || !file.resize(PngMaxFileSize + 1))
                qFatal("cannot make a large banner file");
            // Closed before DrawBanner opens the same file by its name. The canvas has to be a
            // real image, although the call is expected to throw and not to paint a banner.
            file.close();
            QImage canvas(468, 60, QImage::Format_RGB32);
            DrawBanner(canvas, file.fileName());
        };
        // Byte counts are grouped as the user's numbers are (here German),
        // and no-break spaces keep a count with its word when the box wraps.
        row("a banner file too large", drawLargeBanner,
            "PNG picture too large: the file holds 67.108.865\u00a0bytes "
            "(at\u00a0most\u00a067.108.864)",
            "PNG-Bild zu groß: Die Datei enthält 67.108.865\u00a0Bytes "
            "(höchstens\u00a067.108.864)");
        // The file is 7 bytes over the limit, 4194304 + 7 = 4194311, so the message has to state
        // the real size and not merely the limit plus one. The reader is given the limit and the
        // edition's wording by its caller.
        const auto readLargeRates = [] {
            TProgramFolder folder;
            folder.WriteRates(QByteArray(RateFileMaxSize + 7, '\n'));
            ReadRegularFile(folder.RateFile(), RateFileMaxSize, Edition().RateFileTooLarge);
        };
        row("a rate file too large", readLargeRates,
            "Rate file too large: the file holds 4.194.311\u00a0bytes "
            "(at\u00a0most\u00a04.194.304)",
            "Kursdatei zu groß: Die Datei enthält 4.194.311\u00a0Bytes (höchstens\u00a04.194.304)");
    }
    // Guarded runs the callable, turns what it throws into an error box and returns false.
    // Requiring exactly one error box catches both a swallowed error and one reported twice.
    void errorBoxTexts()
    {
        QFETCH(std::function<void()>, raise);
        QFETCH(QString, english);
        QFETCH(QString, german);
        TDialogRecorder dialogs;
        QVERIFY(!Guarded(raise));
        QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
        QCOMPARE(dialogs.LastText(), German ? german : english);
    }

    void catalogueDescriptions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // The code serves as the row's name as well as its data, so a code may stand in this table
        // only once if failures are to be told apart.
        const auto row = [](const char *code, const char *english, const char *german) {
            QTest::newRow(code) << QString::fromLatin1(code) << QString::fromUtf8(english)
                                << QString::fromUtf8(german);
        };
        // The names people use (the Unicode locale data), in the singular.
        row("EUR", "Euro", "Euro");
        row("USD", "US Dollar", "US-Dollar");
        row("DKK", "Danish Krone", "Dänische Krone");
        row("GBP", "British Pound", "Britisches Pfund");
        row("SKK", "Slovak Koruna", "Slowakische Krone");
        row("ISK", "Icelandic Króna", "Isländische Krone");
        row("TRY", "Turkish Lira", "Türkische Lira");
        row("AUD", "Australian Dollar", "Australischer Dollar");
        row("HKD", "Hong Kong Dollar", "Hongkong-Dollar");
        row("KRW", "South Korean Won", "Südkoreanischer Won");
        row("PHP", "Philippine Peso", "Philippinischer Peso");
        row("ZAR", "South African Rand", "Südafrikanischer Rand");
        // Beyond the catalogue alike.
        row("BRL", "Brazilian Real", "Brasilianischer Real");
        row("ILS", "Israeli New Shekel", "Israelischer Neuer Schekel");
        row("INR", "Indian Rupee", "Indische Rupie");
        row("MXN", "Mexican Peso", "Mexikanischer Peso");
        row("NGN", "Nigerian Naira", "Nigerianischer Naira");
        row("VND", "Vietnamese Dong", "Vietnamesischer Dong");
        row("JMD", "Jamaican Dollar", "Jamaika-Dollar");
        // A code without a known currency gives an empty description, not an error and not the
        // name of some other currency.
        row("QQQ", "", "");
    }
    // Goes from code to index to description, so a row fails if either of the two lookups is
    // wrong.
    void catalogueDescriptions()
    {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(GetCurrencyDescription(GetCurrencyIndex(code)), German ? german : english);
    }

    // A pasted amount keeps its value in each edition under its users'
    // regional settings (en_US, de_DE), whatever convention it was copied
    // in; a number too large to convert leaves both fields as they were and
    // shows no box.
    void pastedAmountsKeepTheirValue_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("english"); // ed1 in the English edition
        QTest::addColumn<QString>("german");  // ed1 in the German edition
        // The pasted text is a QString because it may hold a euro sign, special spaces or other
        // digits. The expected amounts are plain ASCII and can come from Latin-1 literals.
        const auto row = [](const char *name, const QString &pasted, const char *english,
                            const char *german) {
            QTest::newRow(name) << pasted << QString::fromLatin1(english)
                                << QString::fromLatin1(german);
        };
        row("German amount with euro sign", QStringLiteral("1.234,56 €"), "1,234.56", "1.234,56");
        row("blank groups", QStringLiteral("1 234,56"), "1,234.56", "1.234,56");
        row("decimal comma", QStringLiteral("12,5"), "12.50", "12,50");
        // These are the digits 3, 4 and 5 in another script. They have to be read by their digit
        // values and shown as ordinary digits.
        row("Arabic-Indic digits", QStringLiteral("\u0663\u0664\u0665"), "345.00", "345,00");
        row("thin space groups", QStringLiteral("1\u2009234.5"), "1,234.50", "1.234,50");
        row("Swiss amount with code", QStringLiteral("CHF 1'234.50"), "1,234.50", "1.234,50");
        row("English amount with dollar sign", QStringLiteral("$1,234.56"), "1,234.56", "1.234,56");
        // With both signs present, the later one is the decimal sign: the comma groups the
        // thousands and the point starts the fraction, giving 1234.5. The first row has the signs
        // the other way round and is read by the same rule.
        row("point decimal after a comma group", QStringLiteral("1,234.5"), "1,234.50", "1.234,50");
        row("decimal point", QStringLiteral("12.5"), "12.50", "12,50");
        // 500 nines are far beyond the largest double, about 1.8e308, so the paste is refused and
        // ed1 keeps its starting value of 1.
        row("500 digits", QString(500, u'9'), "1.00", "1,00");
    }
    // Here the locale goes with the edition, unlike in convertsUnderEveryNumberFormat, so the
    // typical user of each edition is tested. The default is put back as soon as the form exists,
    // before the first check that could return early.
    void pastedAmountsKeepTheirValue()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, english);
        QFETCH(QString, german);
        const QLocale before;
        QLocale::setDefault(German ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        TProgramFolder folder;
        folder.WriteRates("USD=2\r\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        QLocale::setDefault(before);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ed1->setFocus(Qt::TabFocusReason);
        // Selecting the whole field makes the paste replace the starting 1.00. Otherwise the text
        // would be inserted into it and a different number would result.
        form.ed1->selectAll();
        // With USD at 2, the starting amount of 1 shows as 2.00 in ed2. The value is kept to tell
        // afterwards whether the paste caused a conversion.
        const QString other = form.ed2->text();
        QCOMPARE(other, Pick("2.00", "2,00"));

        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(form.ed1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.ed1->text(), German ? german : english);
        QCOMPARE(dialogs.Shown.size(), 0);
        // ed1 still shows 1 only in the row with 500 digits, and then ed2 must not have moved
        // either. In the other rows the new amount differs from 1, so ed2 has to differ from 2.00.
        if (form.ed1->text() == Pick("1.00", "1,00"))
            QCOMPARE(form.ed2->text(), other);
        else
            QVERIFY(form.ed2->text() != other);
    }

    // A keyboard user types an amount, tabs on through the other field to
    // its picker and types a code there: the amount typed stays, and the
    // other field shows it converted.
    void typedAmountStaysWhileTabbingToAPicker()
    {
        const QLocale before;
        QLocale::setDefault(German ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        TProgramFolder folder;
        folder.WriteRates(German ? "USD=1,1415\r\nARS=2005,4\r\n" : "USD=1.1415\r\nARS=2005.4\r\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        QLocale::setDefault(before);
        form.show();
        // Waits for the window to be active and not merely exposed, because
        // QApplication::focusWidget() gives no widget of the form until its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.ed1);
        QTest::keyClicks(form.ed1, QStringLiteral("1000"));
        // The focus is looked up again for each Tab, since every press moves it. The check below
        // holds the tab order to three steps from ed1 to cur2; a control added between them would
        // break this case.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.cur2);
        QTest::keyClicks(form.cur2, QStringLiteral("ARS"));
        QCOMPARE(form.cur2->EntryCode(form.cur2->Selection()), QStringLiteral("ARS"));
        QCOMPARE(form.ed1->text(), Pick("1,000.00", "1.000,00"));
        // The rate of ARS is 2005.4, so 1000 EUR give 2005400.
        QCOMPARE(form.ed2->text(), Pick("2,005,400.00", "2.005.400,00"));
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // The countries of a currency in the edition's language, and in English
    // beside it in both editions.
    void currencyCountries_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("english");
        QTest::addColumn<QStringList>("german");
        const auto row = [](const char *code, QStringList english, QStringList german) {
            QTest::newRow(code) << QString::fromLatin1(code) << english << german;
        };
        row("PHP", {"Philippines"}, {"Philippinen"});
        row("CHF", {"Switzerland", "Liechtenstein"}, {"Schweiz", "Liechtenstein"});
        row("CYP", {"Cyprus"}, {"Zypern"});
        row("ZAR", {"Lesotho", "Namibia", "South Africa"},
            {"Lesotho", "Namibia", QString::fromUtf8("Südafrika")});
        row("XAU", {}, {});
    }
    void currencyCountries()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, english);
        QFETCH(QStringList, german);
        QStringList names, inEnglish;
        for (const TCurrencyCountry &country : CurrencyCountries(code)) {
            names.append(country.Name);
            inEnglish.append(country.English);
        }
        QCOMPARE(names, German ? german : english);
        // Compared with the English column in both editions, since the English names have to be
        // present beside the German ones too.
        QCOMPARE(inEnglish, english);
    }

    // Every currency of the central bank's feed, of the starter rates and
    // the three the feed used to carry has a name of its own: none is
    // called by another's name, none shows the euro's.
    void everyFeedCurrencyNamed()
    {
        QStringList codes = {QStringLiteral("BGN"), QStringLiteral("HRK"), QStringLiteral("RUB")};
        QFile feed(QStringLiteral(VALLUMO_TEST_DATA "/eurofxref-daily-2026-07-06.xml"));
        QVERIFY(feed.open(QIODevice::ReadOnly));
        const QRegularExpression currency(QStringLiteral("currency='([A-Z]{3})'"));
        for (const QRegularExpressionMatch &match : currency.globalMatch(feed.readAll()))
            codes << match.captured(1);
        // The feed has to yield 29 codes beside the three listed above. Without this count, a
        // pattern that matched nothing would leave almost nothing to check and the case would
        // still pass.
        QCOMPARE(codes.size(), 3 + 29);
        QFile starter(QStringLiteral(VALLUMO_STARTER_RATES));
        QVERIFY(starter.open(QIODevice::ReadOnly));
        // The starter codes add nothing to the list: the part before the equals sign has to be in
        // it already. A starter currency outside the feed and the three extra codes fails here.
        // Lines without an equals sign are skipped.
        for (const QByteArray &line : starter.readAll().split('\n'))
            if (line.contains('='))
                QVERIFY2(codes.contains(QString::fromLatin1(line.left(line.indexOf('=')))),
                         line.constData());
        QSet<QString> names;
        for (const QString &code : codes) {
            const QString name = GetCurrencyDescription(GetCurrencyIndex(code));
            // "Euro" is the same word in both editions, so one comparison serves for both. The
            // euro itself must not be among the codes, or this check would fail for it.
            QVERIFY2(!name.isEmpty() && name != QStringLiteral("Euro"), qPrintable(code));
            QVERIFY2(!names.contains(name), qPrintable(code + QLatin1Char(' ') + name));
            names.insert(name);
        }
    }

    // In the open second list of a window on the starter tables, a
    // currency is found by its name or a country's, in the edition's
    // language and in English, and Enter chooses it and converts.
    void searchInTheOpenList_data()
    {
        QTest::addColumn<QString>("typed");
        // An empty value here makes searchInTheOpenList expect that Enter chooses nothing; the
        // answer column then holds the one row the list shows instead.
        QTest::addColumn<QString>("chosen"); // "" for none
        QTest::addColumn<QString>("answer"); // the list's only row when nothing matches
        QTest::newRow("a code") << "usd"
                                << "USD"
                                << "";
        QTest::newRow("a name in English") << "naira"
                                           << "NGN"
                                           << "";
        // These rows depend on the language: a German word is tried in the German edition and an
        // English one in the English edition. The rows outside this branch have to work in both.
        if (German) {
            QTest::newRow("a country") << "japan"
                                       << "JPY"
                                       << "";
            QTest::newRow("a country, capital") << "Schweiz"
                                                << "CHF"
                                                << "";
            QTest::newRow("an umlaut") << "türk"
                                       << "TRY"
                                       << "";
            // Typing turk has to find the same currency as türk, so the search may not insist on
            // the umlaut.
            QTest::newRow("the umlaut left out") << "turk"
                                                 << "TRY"
                                                 << "";
        } else {
            QTest::newRow("a name") << "yen"
                                    << "JPY"
                                    << "";
            QTest::newRow("an adjective") << "swiss"
                                          << "CHF"
                                          << "";
            QTest::newRow("a country's beginning") << "argentin"
                                                   << "ARS"
                                                   << "";
        }
        // The word is recognised as a currency, but the starter tables hold no rate for it. The
        // answer names the currency, which sets this case apart from the plain "no match" below.
        QTest::newRow("known, no rate")
            << "taiwan"
            << ""
            << Pick("no rate for TWD New Taiwan Dollar", "kein Kurs für TWD Neuer Taiwan-Dollar");
        QTest::newRow("no match") << "btc"
                                  << "" << Pick("no match", "kein Treffer");
    }
    void searchInTheOpenList()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, answer);
        TProgramFolder folder;
        folder.WriteStarterTables();
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.cur2->count(), 151);
        // The selection and the amount are noted before the list opens, so that the rows without a
        // match can show that a failed search changes neither.
        const QString before = form.cur2->EntryCode(form.cur2->Selection());
        const QString beforeAmount = form.ed2->text();
        form.cur2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.cur2, Qt::Key_F4);
        // Keys typed while the list is open go to its view and not to the picker, so the view is
        // the target for the rest of the case.
        QAbstractItemView *list = form.cur2->view();
        QTRY_VERIFY(list->isVisible());
        for (const QChar c : typed) {
            if (c.unicode() < 128) {
                QTest::keyClick(list, char(c.unicode()));
            } else {
                // A letter of a German keyboard, which QTest cannot name.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                // The event carries the letter as its text and no usable key code, so the search
                // has to read the text of a key press. sendEvent delivers it at once, which keeps
                // the letters in order.
                QApplication::sendEvent(list, &press);
            }
        }
        // The search line repeats what was typed, letter case included, so a lost or altered
        // letter shows up here before the result is judged.
        QCOMPARE(form.cur2->ListSearchLine()->Text(), Pick("Search: ", "Suche: ") + typed);
        if (!answer.isEmpty()) {
            QCOMPARE(list->model()->rowCount(), 1);
            QCOMPARE(list->model()->index(0, 0).data().toString(), answer);
        }
        QTest::keyClick(list, Qt::Key_Return);
        if (chosen.isEmpty()) {
            QVERIFY(list->isVisible());
            QCOMPARE(form.cur2->EntryCode(form.cur2->Selection()), before);
            QCOMPARE(form.ed2->text(), beforeAmount);
            // Escape works in two steps. The first one clears the search, and the 151 entries come
            // back while the list stays open; the second one closes it. Neither changes the
            // selection.
            QTest::keyClick(list, Qt::Key_Escape); // the search ends
            QVERIFY(list->isVisible());
            QCOMPARE(list->model()->rowCount(), 151);
            QTest::keyClick(list, Qt::Key_Escape); // the list closes
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(form.cur2->EntryCode(form.cur2->Selection()), before);
        } else {
            QTRY_VERIFY(!list->isVisible());
            QCOMPARE(form.cur2->EntryCode(form.cur2->Selection()), chosen);
            // The window converted into the chosen currency.
            const TConverter &converter = TForm2Probe::Converter(form);
            // The expected amount comes from the window's own converter, so the case does not
            // depend on the starter rates themselves. It is written with the default locale, which
            // is still the one the form was built under.
            const double expected = converter.ConvertAmount(
                form.cur1->EntryCode(form.cur1->Selection()), chosen, double(form.ed1->Value()));
            QCOMPARE(form.ed2->text(), QLocale().toString(expected, 'f', 2));
        }
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // The box is built but never shown, since its standard buttons have their texts from the
    // start. The ampersand is removed from the OK text because it only marks a keyboard shortcut.
    void platformWords()
    {
        // Qt's own dialog buttons speak the edition's language.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("caption"), QStringLiteral("text"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), Pick("Cancel", "Abbrechen"));
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("OK"));
    }

    // The first check has to come before show(): until then Label8 holds its design text, and
    // showing the window puts the edition's text in its place.
    void aboutWindow()
    {
        TForm3 form(QStringLiteral("http://127.0.0.1:8080"));
        // The design text is the German note, whatever the edition.
        QCOMPARE(
            form.Label8->text(),
            QString::fromUtf8("Diese Software wurde von der Harthorne Media GmbH entwickelt."));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Harthorne Media Freeware Collection"));
        QCOMPARE(form.Label8->text(),
                 Pick("This software has been developed by Harthorne Media GmbH.",
                      "Diese Software wurde von der Harthorne Media GmbH entwickelt."));
        QCOMPARE(form.BitBtn1->text().remove(QLatin1Char('&')), QStringLiteral("OK"));

        // The rates' sources, one whole line between the note and the button.
        QCOMPARE(form.url_ecb->text(), Pick("European Central Bank", "Europäische Zentralbank"));
        QCOMPARE(form.url_un->text(), Pick("UN Treasury", "UN-Finanzabteilung"));
        // Walks the four pieces from left to right. Each has to start no further left than the
        // right edge of the one before, the first no further left than the note. Each must be wide
        // enough for its text in its own font, so a longer translation can be neither clipped nor
        // overlapped, and must lie between the link above and the button below.
        int left = form.Label8->x();
        for (QLabel *piece : {form.lab_sources, form.url_ecb, form.lab_sources_and, form.url_un}) {
            QVERIFY2(piece->x() >= left, qPrintable(piece->objectName()));
            QVERIFY(piece->fontMetrics().horizontalAdvance(piece->text()) <= piece->width());
            QVERIFY(piece->y() >= form.url_harthorne->geometry().bottom());
            QVERIFY(piece->geometry().bottom() < form.BitBtn1->y());
            left = piece->geometry().right();
        }
        // After the loop this is the right edge of the last piece, which has to leave a margin of
        // more than 8 pixels to the window's edge.
        QVERIFY(left < form.width() - 8);
    }

    // What a screen reader says about the controls without words of their
    // own, in the edition's language.
    void accessibleTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Unlike the other tables, this one picks the edition's text while the rows are made, so
        // there is one name column and one description column and the test needs no choice of its
        // own.
        const auto row = [](const char *control, const char *englishName,
                            const char *englishDescription, const char *germanName,
                            const char *germanDescription) {
            QTest::newRow(control) << QString::fromLatin1(control) << Pick(englishName, germanName)
                                   << Pick(englishDescription, germanDescription);
        };
        row("ed1", "Amount in the first currency",
            "Type an amount to convert it into the second currency.",
            "Betrag in der ersten Währung",
            "Einen Betrag eingeben, um ihn in die zweite Währung umzurechnen.");
        row("ed2", "Amount in the second currency",
            "Type an amount to convert it into the first currency.",
            "Betrag in der zweiten Währung",
            "Einen Betrag eingeben, um ihn in die erste Währung umzurechnen.");
        row("cur1", "First currency", "The currency of the first amount.", "Erste Währung",
            "Die Währung des ersten Betrags.");
        row("cur2", "Second currency", "The currency of the second amount.", "Zweite Währung",
            "Die Währung des zweiten Betrags.");
        row("SpeedButton1", "About this program", "Shows who made this program and its home page.",
            "Über dieses Programm", "Zeigt, wer dieses Programm gemacht hat, und seine Homepage.");
        row("Image4", "Advertisement", "Opens the maker's home page in the web browser.", "Werbung",
            "Öffnet die Homepage des Herstellers im Webbrowser.");
        // The description contains the address that the windows are given in accessibleTexts, so
        // the two have to be changed together.
        row("url_harthorne", "Home page", "Opens http://127.0.0.1:8080 in the web browser.",
            "Homepage", "Öffnet http://127.0.0.1:8080 im Webbrowser.");
        row("BitBtn1", "OK", "Closes this window.", "OK", "Schließt dieses Fenster.");
    }
    void accessibleTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // The rows name controls of both the main window and the about window, so both are opened
        // and the control is looked up by its name. A name that is not found ends the row before
        // the pointer is used.
        const TShownWindows windows(QStringLiteral("http://127.0.0.1:8080"));
        QWidget *widget = windows.Find(control);
        QVERIFY(widget);
        // Asks Qt's accessibility layer for the texts, as a screen reader would, instead of
        // reading the widget's properties. Qt keeps the interface it returns, so it is not deleted
        // here.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }
};

// Supplies main() with an application object and runs the slots of the class. As the class with
// Q_OBJECT is declared in a source file, its generated moc code has to be included after it.
QTEST_MAIN(TestEditions)
#include "test_editions.moc"
