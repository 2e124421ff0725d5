/*
 * Checks the text rules of an amount field as plain function calls, with no widget involved.
 * FormatAmount turns a long double into the canonical text, ReadAmount goes the other way, and the
 * canonical test chains the two as text, number, text. Caret positions, single keys and pasted
 * text each have a table of their own, and the paste test feeds its result through the reader and
 * the writer again. The separators reach the functions as a TFormatSettings argument, so one run
 * covers several conventions. The tests share nothing but constants, so their order does not
 * matter.
 */
#include "core/U_AmountText.h"

#include <QtTest>

#include <cmath>
#include <limits>

// A test column needs a type that QVariant can hold, and this makes TFormatSettings one. It has to
// stand at global scope and ahead of the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(TFormatSettings)

namespace {

// Sets only the two separators; every other setting keeps the value a default TFormatSettings has.
TFormatSettings Separators(QChar decimal, QChar thousands)
{
    TFormatSettings settings;
    settings.DecimalSeparator = decimal;
    settings.ThousandSeparator = thousands;
    return settings;
}

// English and German use the same two characters with the roles swapped, so code that ignores the
// settings and assumes one of the conventions fails in the rows of the other.
const TFormatSettings English = Separators(u'.', u',');
const TFormatSettings German = Separators(u',', u'.');
// A null thousands separator stands for no grouping: 1234567.5 is written as 1234567.50.
const TFormatSettings Ungrouped = Separators(u'.', QChar());

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data,
// whose rows it runs one by one. Renaming one of a pair without the other leaves the test without
// its table.
class TestAmountText : public QObject
{
    Q_OBJECT

private slots:
    // The rows follow the stages of writing: negatives become 0, the value is rounded to two
    // decimals, at most 15 significant digits are kept, and from 10^15 on the text changes to
    // exponent form.
    void writing_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        // long double has no QVariant type; the value travels as its text.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << English << "0"
                              << "0.00";
        QTest::newRow("grouped with padded decimals") << English << "1234.5"
                                                      << "1,234.50";
        QTest::newRow("two groups, third decimal rounds down") << English << "1234567.891"
                                                               << "1,234,567.89";
        QTest::newRow("below one keeps a single 0") << English << "0.5"
                                                    << "0.50";
        QTest::newRow("negative clamps to 0") << English << "-5"
                                              << "0.00";
        // A negative zero is not below zero, so a clamp that only compares would let its sign
        // through; the expected text has none.
        QTest::newRow("negative zero") << English << "-0"
                                       << "0.00";
        // The long double nearest to 1.005 shows 1.00500000000000000 at 18 digits, a true half,
        // and goes up. The double nearest to it is 1.00499999999999989..., which would give 1.00.
        QTest::newRow("1.005 rounds up on its decimal expansion") << English << "1.005"
                                                                  << "1.01";
        QTest::newRow("2.675 rounds up too") << English << "2.675"
                                             << "2.68";
        QTest::newRow("just below .005 rounds down") << English << "1.00499999"
                                                     << "1.00";
        // A half goes up even when no cent stands in front of it: 0.005 gives 0.01, while 0.0049
        // in the next row gives 0.00.
        QTest::newRow("0.005 becomes the first cent") << English << "0.005"
                                                      << "0.01";
        QTest::newRow("0.0049 is nothing") << English << "0.0049"
                                           << "0.00";
        QTest::newRow("far below a cent") << English << "1e-30"
                                          << "0.00";
        // The carry runs through five nines and makes a fourth integer digit, so grouping has to
        // be worked out after rounding: 999.995 has no group separator, 1,000.00 has one.
        QTest::newRow("carry through the integer part") << English << "999.995"
                                                        << "1,000.00";
        QTest::newRow("carry from below one") << English << "0.995"
                                              << "1.00";
        // All 15 significant digits are used up by the integer part, so the .4 is dropped and the
        // decimals are filled with zeros.
        QTest::newRow("15 digits before the separator") << English << "999999999999999.4"
                                                        << "999,999,999,999,999.00";
        // The value is rounded at the 15th digit, not chopped: 123456789012345.678 has .678 left
        // over, and the last digit goes from 5 to 6.
        QTest::newRow("cut after 15 significant digits") << English << "123456789012345.678"
                                                         << "123,456,789,012,346.00";
        // The number itself is below 10^15, yet rounding to 15 digits makes it 10^15. The form
        // therefore depends on the rounded value, not on the one passed in.
        QTest::newRow("rounding up to 10^15 turns to exponent form")
            << English << "999999999999999.5"
            << "1E15";
        QTest::newRow("10^15") << English << "1e15"
                               << "1E15";
        QTest::newRow("1.5 x 10^16") << English << "1.5e16"
                                     << "1.5E16";
        // The digits 1.23456789012345|678 are rounded at the bar, which gives 1.23456789012346.
        // Exponent form has neither grouping nor padded decimals, as 1E15 shows.
        QTest::newRow("exponent form keeps 15 digits") << English << "1.23456789012345678e20"
                                                       << "1.23456789012346E20";
        QTest::newRow("three-digit exponent") << English << "1e100"
                                              << "1E100";
        QTest::newRow("no grouping character") << Ungrouped << "1234567.5"
                                               << "1234567.50";
        QTest::newRow("comma decimal, dot thousands") << German << "1234.5"
                                                      << "1.234,50";
        // The decimal separator of the settings applies in exponent form too.
        QTest::newRow("exponent form with comma decimal") << German << "1.5e16"
                                                          << "1,5E16";
    }
    void writing()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QString, value);
        QFETCH(QString, text);
        const long double number = std::strtold(value.toLatin1().constData(), nullptr);
        QCOMPARE(FormatAmount(number, settings), text);
    }

    // The literal has to stay a plain double. With an L suffix it would be the 2.675 of the
    // writing table, and the result would be 2.68.
    void binaryValueBelowTheHalfRoundsDown()
    {
        // A double 2.675 is 2.67499999999999982...: its 18-digit expansion is
        // below the half, unlike the long double a user types.
        QCOMPARE(FormatAmount(2.675, English), QStringLiteral("2.67"));
    }

    void notANumberWritesZero()
    {
        // NaN answers false to every ordering comparison, so a check for negative values does not
        // catch it. Infinity is above 10^15 but must not reach the exponent form, as it has no
        // digits to write.
        QCOMPARE(FormatAmount(std::numeric_limits<long double>::quiet_NaN(), English),
                 QStringLiteral("0.00"));
        QCOMPARE(FormatAmount(std::numeric_limits<long double>::infinity(), English),
                 QStringLiteral("0.00"));
    }

    // The expected values are all exact in a double, so a double column loses nothing here.
    // ReadAmount has no error result: text that is no number gives 0, the same as a typed zero.
    void reading_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        QTest::newRow("canonical text") << English << "1,234.50" << 1234.5;
        // Grouping characters are dropped before the number is read, without a look at their
        // places, so 1,2,3 becomes 123.
        QTest::newRow("separators anywhere are removed") << English << "1,2,3" << 123.0;
        QTest::newRow("blanks round the number") << English << "  12 " << 12.0;
        QTest::newRow("plus sign") << English << "+3" << 3.0;
        // The reader lets negative numbers through; it is FormatAmount that turns them into 0.00.
        QTest::newRow("no limit on reading") << English << "-5" << -5.0;
        QTest::newRow("exponent") << English << "1e3" << 1000.0;
        QTest::newRow("exponent form of 10^15") << English << "1E15" << 1e15;
        // An exponent letter with nothing behind it is ignored rather than refused, so a
        // half-typed 2E5 counts as 2 and not as 0.
        QTest::newRow("exponent without digits") << English << "2E" << 2.0;
        QTest::newRow("separator first") << English << ".5" << 0.5;
        QTest::newRow("separator last") << English << "5." << 5.0;
        QTest::newRow("separator alone") << English << "." << 0.0;
        QTest::newRow("empty") << English << "" << 0.0;
        QTest::newRow("lone sign") << English << "-" << 0.0;
        QTest::newRow("letters") << English << "abc" << 0.0;
        QTest::newRow("second decimal separator") << English << "1.2.3" << 0.0;
        // Blanks are accepted around the number but not within it, unlike in pasted text, where a
        // blank may group.
        QTest::newRow("blank inside the number") << English << "1 2" << 0.0;
        QTest::newRow("sign after digits") << English << "5-" << 0.0;
        // 1E5000 is beyond even an 80-bit long double, whose limit is near 1.2E4932. The result is
        // 0 and not infinity.
        QTest::newRow("overflow") << English << "1E5000" << 0.0;
        QTest::newRow("underflow") << English << "1E-5000" << 0.0;
        QTest::newRow("comma decimal, dot thousands") << German << "1.234,5" << 1234.5;
        // With German settings the dot is removed as grouping, so 1.5 reads as 15. Text from
        // another convention must pass through PastedAmount first.
        QTest::newRow("dot is grouping there") << German << "1.5" << 15.0;
        QTest::newRow("exponent with comma decimal") << German << "1,5E16" << 1.5e16;
        // If both separators are the same character, removing the grouping would also remove the
        // decimal point and turn 1.5 into 15, so nothing is removed.
        QTest::newRow("same character for both is not removed")
            << Separators(u'.', u'.') << "1.5" << 1.5;
        // No character is removed when there is no grouping, so the comma stays in the text and
        // makes it no number.
        QTest::newRow("no grouping: comma is garbage") << Ungrouped << "1,234" << 0.0;
    }
    void reading()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(double(ReadAmount(text, settings)), value);
    }

    // What the field shows after the user's text was read and written again.
    void canonical_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Fails if the reader goes through a double on the way: 1.005 would arrive as
        // 1.00499999999999989... and show 1.00. The 1.015 row guards the same thing.
        QTest::newRow("typed 1.005") << "1.005"
                                     << "1.01";
        QTest::newRow("typed 1.015") << "1.015"
                                     << "1.02";
        QTest::newRow("typed 1.0049") << "1.0049"
                                      << "1.00";
        // The minus lands behind a digit, which makes the text no number; it reads as 0 and shows
        // as 0.00, not as 1 minus 2 or as 12.
        QTest::newRow("typed minus anywhere") << "1-2.00"
                                              << "0.00";
        QTest::newRow("plus before the number") << "+12.00"
                                                << "12.00";
        QTest::newRow("grouping restored") << "1234567.00"
                                           << "1,234,567.00";
        // The typed text has 16 integer digits, so the field changes to exponent form on its own,
        // and the reader has to accept that form again, as the next row shows.
        QTest::newRow("big typed number") << "1000000000000000.00"
                                          << "1E15";
        QTest::newRow("exponent text is canonical") << "1.5E16"
                                                    << "1.5E16";
        QTest::newRow("everything deleted") << ""
                                            << "0.00";
    }
    void canonical()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(FormatAmount(ReadAmount(typed, English), English), shown);
    }

    // The caret is remembered as the number of digits in front of it, a count that does not change
    // when group separators come or go. Decimals count as digits, separators do not.
    void caretDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("back");
        QTest::newRow("start") << "1,234.00" << 0 << 0 << 0;
        // Position 2 in 1,234.00 is behind the comma with one digit in front. The way back gives
        // 1, the first place with one digit in front, so the caret ends up before the comma.
        QTest::newRow("behind a group separator") << "1,234.00" << 2 << 1 << 1;
        QTest::newRow("behind the fourth digit") << "1,234.00" << 5 << 4 << 5;
        QTest::newRow("end") << "1,234.00" << 8 << 6 << 8;
        // A position beyond the text counts as its end: 0.00 has 3 digits, and behind the third is
        // position 4.
        QTest::newRow("past the end") << "0.00" << 9 << 3 << 4;
    }
    void caretDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, digits);
        QFETCH(int, back);
        QCOMPARE(DigitsBefore(text, position), digits);
        QCOMPARE(PositionBehindDigits(text, digits), back);
    }

    void keys_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<int>("action");
        QTest::addColumn<QChar>("inserted");

        // The actions travel as int, so the enumeration needs no metatype declaration; keys()
        // casts the result to match.
        const int insert = TAmountKey::Insert;
        const int jump = TAmountKey::JumpBehindDecimal;
        const int reject = TAmountKey::Reject;
        const QChar none;
        QTest::newRow("digit") << English << "1.00" << QChar(u'7') << insert << QChar(u'7');
        QTest::newRow("minus") << English << "1.00" << QChar(u'-') << insert << QChar(u'-');
        QTest::newRow("plus") << English << "1.00" << QChar(u'+') << insert << QChar(u'+');
        QTest::newRow("first exponent")
            << English << "1.00" << QChar(u'e') << insert << QChar(u'e');
        // A text holds at most one exponent letter. The text already has a capital E and the key
        // is a small e, so the check ignores case.
        QTest::newRow("second exponent") << English << "1E15" << QChar(u'e') << reject << none;
        // The text already has its decimal separator, so the key moves the caret behind it instead
        // of adding a second one.
        QTest::newRow("decimal separator jumps")
            << English << "1.00" << QChar(u'.') << jump << QChar(u'.');
        // Exponent text such as 1E15 has no decimal separator to jump to, so here the same key is
        // inserted.
        QTest::newRow("decimal separator into exponent text")
            << English << "1E15" << QChar(u'.') << insert << QChar(u'.');
        QTest::newRow("comma decimal separator jumps")
            << German << "1,00" << QChar(u',') << jump << QChar(u',');
        // The dot groups in German, so it is refused even though the text has no decimal separator
        // yet. Only a dot without a role of its own may stand in for one.
        QTest::newRow("dot is the grouping character")
            << German << "1E15" << QChar(u'.') << reject << none;
        // With comma and blank as separators the dot has no role, so it is taken as the decimal
        // key. The character to insert is the comma of the settings, not the dot that was typed.
        QTest::newRow("dot stands in for the decimal separator")
            << Separators(u',', u' ') << "1E15" << QChar(u'.') << insert << QChar(u',');
        QTest::newRow("no stand-in while a separator is there")
            << Separators(u',', u' ') << "1,00" << QChar(u'.') << reject << none;
        QTest::newRow("thousands separator") << English << "1.00" << QChar(u',') << reject << none;
        QTest::newRow("letter") << English << "1.00" << QChar(u'x') << reject << none;
        QTest::newRow("blank") << English << "1.00" << QChar(u' ') << reject << none;
        // U+0663 is a digit to QChar::isDigit, but typing accepts only 0 to 9. Digits of other
        // scripts are converted when pasted, not when typed.
        QTest::newRow("non-ASCII digit") << English << "1.00" << QChar(0x0663) << reject << none;
    }
    void keys()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QString, text);
        QFETCH(QChar, typed);
        QFETCH(int, action);
        QFETCH(QChar, inserted);
        const TAmountKey key = ClassifyAmountKey(typed, text, settings);
        QCOMPARE(int(key.Action), action);
        // A refused key inserts nothing, so its Character has no meaning and is not compared.
        if (key.Action != TAmountKey::Reject)
            QCOMPARE(key.Character, inserted);
    }

    // A pasted amount keeps its value: its number is read in the convention
    // the text shows, and what stays ambiguous in the field's. "shown" is the
    // field's canonical text of it; empty: no amount, the field stays.
    void pasted_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // These two fields group with characters other than the ASCII apostrophe and blank, so the
        // rows show that the output carries the field's own character, not the one pasted.
        const TFormatSettings swiss = Separators(u'.', QChar(0x2019));
        const TFormatSettings french = Separators(u',', QChar(0x202f));
        // The last of "." and "," is the decimal separator.
        QTest::newRow("German amount, English field")
            << English << QStringLiteral("1.234,56 €") << "1,234.56";
        QTest::newRow("English amount, German field") << German << "$1,234.56"
                                                      << "1.234,56";
        QTest::newRow("English amount, English field") << English << "1,234.56"
                                                       << "1,234.56";
        QTest::newRow("German amount, German field")
            << German << QStringLiteral("1.234,56 €") << "1.234,56";
        // The dots repeat and the comma comes last, so the dots group and the comma is decimal,
        // against the settings of the English field.
        QTest::newRow("several groups") << English << "1.234.567,89"
                                        << "1,234,567.89";
        // One separator before other than three digits is decimal.
        QTest::newRow("comma and one digit") << English << "12,5"
                                             << "12.50";
        QTest::newRow("point and one digit, German field") << German << "12.5"
                                                           << "12,50";
        // A group has exactly three digits, so the comma before four is decimal: 1,2345 is 1.2345
        // and shows as 1.23.
        QTest::newRow("comma and four digits") << English << "1,2345"
                                               << "1.23";
        QTest::newRow("point and one digit after a comma group, German field")
            << German << "1,234.5"
            << "1.234,50";
        QTest::newRow("separator last") << English << "12,"
                                        << "12.00";
        // Several of one kind group.
        QTest::newRow("points grouping, English field") << English << "1.234.567"
                                                        << "1,234,567.00";
        QTest::newRow("commas grouping, German field") << German << "1,234,567"
                                                       << "1.234.567,00";
        // Blanks and apostrophes group, so the separator after them is
        // decimal even before three digits.
        QTest::newRow("blank groups, comma decimal") << English << "1 234,56"
                                                     << "1,234.56";
        QTest::newRow("thin space groups")
            << English << QStringLiteral("1\u2009234.5") << "1,234.50";
        QTest::newRow("no-break space groups")
            << German << QStringLiteral("1\u00a0234,5") << "1.234,50";
        QTest::newRow("narrow no-break spaces group")
            << English << QStringLiteral("1\u202f234\u202f567") << "1,234,567.00";
        // A comma before three digits would group in an English field, but the blank already does,
        // which leaves the comma as the decimal separator: 1234.567 shows as 1,234.57.
        QTest::newRow("blank groups, three decimals") << English << "1 234,567"
                                                      << "1,234.57";
        QTest::newRow("apostrophe groups") << English << "CHF 1'234.50"
                                           << "1,234.50";
        QTest::newRow("right single quote groups")
            << English << QStringLiteral("1\u2019234\u2019567.25") << "1,234,567.25";
        QTest::newRow("Swiss field") << swiss << "1'234.50" << QStringLiteral("1\u2019234.50");
        QTest::newRow("French field")
            << french << QStringLiteral("1\u202f234,56\u00a0€") << QStringLiteral("1\u202f234,56");
        // Ambiguous: the field's convention.
        QTest::newRow("comma and three digits, English field") << English << "1,234"
                                                               << "1,234.00";
        QTest::newRow("point and three digits, English field") << English << "1.234"
                                                               << "1.23";
        QTest::newRow("point and three digits, German field") << German << "1.234"
                                                              << "1.234,00";
        QTest::newRow("comma and three digits, German field") << German << "1,234"
                                                              << "1,23";
        // Without a grouping character in the field the comma can only be decimal here, while
        // ReadAmount with the same settings reads 1,234 as 0.
        QTest::newRow("ungrouped field: comma and three digits is decimal") << Ungrouped << "1,234"
                                                                            << "1.23";
        // Digits of other scripts.
        QTest::newRow("Arabic-Indic digits")
            << English << QStringLiteral("\u0663\u0664\u0665") << "345.00";
        // U+066C groups and U+066B is the decimal mark, so the text stands for 1,234.5 whatever
        // the field uses.
        QTest::newRow("Arabic decimal and thousands marks")
            << English << QStringLiteral("\u0661\u066c\u0662\u0663\u0664\u066b\u0665")
            << "1,234.50";
        QTest::newRow("Eastern Arabic-Indic digits")
            << German << QStringLiteral("\u06f1\u06f2,\u06f5") << "12,50";
        QTest::newRow("Devanagari digits")
            << English << QStringLiteral("\u0967\u0968\u0969") << "123.00";
        QTest::newRow("full-width digits")
            << English << QStringLiteral("\uff11\uff12.\uff15\uff10") << "12.50";
        // Signs, codes and exponents as before.
        QTest::newRow("code after") << English << "1,234.56 USD"
                                    << "1,234.56";
        QTest::newRow("name after") << German << "12,5 Euro"
                                    << "12,50";
        QTest::newRow("exponent") << English << "1.5E16"
                                  << "1.5E16";
        QTest::newRow("exponent, German field") << German << "1,5E3"
                                                << "1.500,00";
        // A negative number is still an amount: the result is not empty, and the field changes to
        // 0.00 through the clamp in FormatAmount.
        QTest::newRow("minus") << English << "-5"
                               << "0.00";
        // No amount: the field stays as it was.
        QTest::newRow("no number") << English << "a lot"
                                   << "";
        QTest::newRow("a sign alone") << English << QStringLiteral("€") << "";
        // ReadAmount takes a lone point as 0, but as a paste it must not wipe the field, so the
        // result is empty.
        QTest::newRow("a point alone") << English << "."
                                       << "";
        // Both kinds occur twice, so neither can be the one decimal separator and the text is
        // refused.
        QTest::newRow("two decimal points") << English << "1.2.3,4,5"
                                            << "";
        QTest::newRow("letters inside") << English << "12abc34"
                                        << "";
        QTest::newRow("500 digits") << English << QString(500, u'9') << "";
        // The limit is the range of a double, about 1.8E308, though an 80-bit long double could
        // hold 2E308. 1E308 in the last row is just inside.
        QTest::newRow("beyond a double") << English << "2E308"
                                         << "";
        QTest::newRow("beyond a long double") << English << "1E5000"
                                              << "";
        QTest::newRow("the largest double") << English << "1E308"
                                            << "1E308";
    }
    void pasted()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        const QString number = PastedAmount(pasted, settings);
        // An empty result is the only sign for no amount, so both sides must be empty together.
        QCOMPARE(number.isEmpty(), shown.isEmpty());
        if (number.isEmpty())
            return;
        // Written as the field reads it: nothing but digits, the decimal
        // separator, a sign and an exponent.
        long double value = 0;
        // ReadAmount alone would not notice a malformed number, as it gives 0 for one, and in the
        // minus row 0.00 is even the expected text. This call reports failure separately.
        QVERIFY2(TryTextToFloat(number, settings.DecimalSeparator, value), qPrintable(number));
        // ReadAmount would silently drop a leftover grouping character: 12.5 handed to a German
        // field would become 125.
        QVERIFY(!number.contains(settings.ThousandSeparator));
        QCOMPARE(FormatAmount(ReadAmount(number, settings), settings), shown);
    }
};

// The functions under test need no application object, so none is created. The moc include has to
// follow the class, because Q_OBJECT stands in a source file.
QTEST_APPLESS_MAIN(TestAmountText)
#include "test_amounttext.moc"
