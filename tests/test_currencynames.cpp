// The names and countries compiled into the program against ICU itself: the
// program carries what the Unicode locale data says without linking ICU, so
// only this test asks ICU directly. Compiled once and run as each edition.

#include "core/Edition.h"
#include "data/U_CurrencyNames.h"
#include "data/U_Data.h"

#include <QtTest>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

namespace {

const bool German = &Edition() == &GermanEdition();
const char *const Language = German ? "de" : "en";

QString FromIcu(const UChar *text, int32_t length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// ICU's name of a currency in a language; empty when it has none there.
QString IcuCurrencyName(const QString &code, const char *language)
{
    const std::u16string iso = code.toStdU16String();
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar *name = ucurr_getName(reinterpret_cast<const UChar *>(iso.c_str()), language,
                                      UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING)
        return {};
    return FromIcu(name, length);
}

QString IcuCountryName(const QString &region, const char *language)
{
    UChar name[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(("und_" + region.toStdString()).c_str(), language,
                                                  name, 256, &status);
    return U_SUCCESS(status) ? FromIcu(name, length) : QString();
}

// The currencies ICU gives a country today (Haiti has two). Asked through
// the locale keywords: ICU 72's ucurr_countCurrencies crashes on the
// regions with an entry of no start date (US, CH).
QStringList IcuCurrenciesOf(const QString &region)
{
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration *values = ucurr_getKeywordValuesForLocale(
        "currency", ("und_" + region.toStdString()).c_str(), true, &status);
    QStringList codes;
    int32_t length = 0;
    while (U_SUCCESS(status))
        if (const char *code = uenum_next(values, &length, &status))
            codes.append(QString::fromLatin1(code, length));
        else
            break;
    uenum_close(values);
    return codes;
}

} // namespace

class TestCurrencyNames : public QObject
{
    Q_OBJECT

private slots:
    // The catalogue's codes, the ones people misnamed in the ISO list's
    // words, historic ones and ones of no country.
    void namesAreIcus_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code :
             {"EUR", "USD", "JPY", "GBP", "AUD", "PHP", "CNY", "CHF", "CYP", "EEK", "HRK", "TRY",
              "NGN", "VND", "AFN", "UYU", "OMR", "JMD", "BRL", "INR", "ILS", "MXN", "XAU", "XDR"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void namesAreIcus()
    {
        QFETCH(QString, code);
        const QString english = IcuCurrencyName(code, "en");
        const QString german = IcuCurrencyName(code, "de");
        QVERIFY(!english.isEmpty() && !german.isEmpty());
        const int row = GetCurrencyIndex(code);
        QVERIFY(row != UnknownCurrencyRow());
        QCOMPARE(GetCurrencyDescription(row), German ? german : english);
        QCOMPARE(CurrencyEntryText(code), code + u' ' + (German ? german : english));
    }

    // Every generated row, in both languages, whichever edition runs.
    void everyRowInBothLanguages()
    {
        int named = 0;
        for (int i = 0; i < IsoCurrencyNameCount; ++i) {
            const TIsoCurrencyName &row = IsoCurrencyNames[i];
            const QString code = QString::fromLatin1(row.Code);
            const QString english = IcuCurrencyName(code, "en");
            if (english.isEmpty())
                continue; // iso-codes' name: CLDR has none
            ++named;
            QCOMPARE(QString::fromUtf8(row.English), english);
            const QString german = IcuCurrencyName(code, "de");
            if (!german.isEmpty())
                QCOMPARE(QString::fromUtf8(row.German), german);
        }
        QVERIFY2(named > 250, qPrintable(QString::number(named)));
    }

    // The countries of a code are those whose currency ICU says it is today,
    // named in the edition's language and in English.
    void countriesAreIcus_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("region"); // one country among them
        QTest::newRow("Philippine peso") << "PHP"
                                         << "PH";
        QTest::newRow("euro") << "EUR"
                              << "DE";
        QTest::newRow("US dollar") << "USD"
                                   << "EC";
        QTest::newRow("one of Haiti's two") << "USD"
                                            << "HT";
        QTest::newRow("Swiss franc") << "CHF"
                                     << "LI";
        QTest::newRow("Nigerian naira") << "NGN"
                                        << "NG";
        QTest::newRow("lower case") << "aud"
                                    << "NR";
    }
    void countriesAreIcus()
    {
        QFETCH(QString, code);
        QFETCH(QString, region);
        const QList<TCurrencyCountry> countries = CurrencyCountries(code);
        QVERIFY(!countries.isEmpty());
        bool found = false;
        for (const TCurrencyCountry &country : countries) {
            QVERIFY2(IcuCurrenciesOf(country.Region).contains(code.toUpper()),
                     qPrintable(country.Region));
            QCOMPARE(country.Name, IcuCountryName(country.Region, Language));
            QCOMPARE(country.English, IcuCountryName(country.Region, "en"));
            found = found || country.Region == region;
        }
        QVERIFY2(found, qPrintable(region));
    }
};

QTEST_GUILESS_MAIN(TestCurrencyNames)
#include "test_currencynames.moc"
