/*
 * Keeps a rate table together with two chosen lines and a direction, and converts amounts between
 * the two. Lines are picked by number but converted by code, so a choice can be carried into a
 * table with another order. SetRates or TakeRates supplies the table, Choose and SetFromSecond the
 * rest; -1 marks a side without a currency.
 */
#include "core/TConverter.h"

#include "core/Edition.h"
#include "core/U_Errors.h"
#include "core/U_LocalFile.h"

#include <limits>
#include <utility>

TConverter::TConverter(QChar rateSeparator) : FRateSeparator(rateSeparator)
{
}

void TConverter::SetRates(TRateList rates, TRateOrigins origins)
{
    FRateList = std::move(rates);
    FOrigins = std::move(origins);
    FFirst = Count() > 0 ? 0 : -1;
    FSecond = Count() > 1 ? 1 : -1;
}

QStringView TConverter::Code(qsizetype line) const
{
    return line >= 0 && line < Count() ? LineName(FRateList.at(line)) : QStringView();
}

TRateOrigin TConverter::Origin(qsizetype line) const
{
    return FOrigins.At(line);
}

void TConverter::Choose(int first, int second)
{
    // A line outside the table becomes -1 here, so the two fields can later index the list
    // unchecked.
    const auto valid = [this](int line) { return line >= 0 && line < Count() ? line : -1; };
    FFirst = valid(first);
    FSecond = valid(second);
}

double TConverter::GetRate(QStringView code) const
{
    return ::GetRate(FRateList, code, FRateSeparator);
}

double TConverter::ConvertAmount(QStringView source, QStringView target, double amount) const
{
    return ::ConvertAmount(FRateList, source, target, amount, FRateSeparator);
}

std::optional<double> TConverter::Convert(double sourceAmount) const
{
    // An empty side gives no result and no error, which TakeRates counts as success.
    if (FFirst < 0 || FSecond < 0)
        return std::nullopt;
    // With EUR at 1 and USD at 1.25 chosen, 10 becomes 12.5 from the first side and 8 from the
    // second.
    const int source = FFromSecond ? FSecond : FFirst;
    const int target = FFromSecond ? FFirst : FSecond;
    return ConvertAmount(Code(source), Code(target), sourceAmount);
}

int TConverter::Position(QStringView code, int otherwise) const
{
    // The first line of the code, matched exactly: the line the user saw.
    for (qsizetype i = 0; !code.isEmpty() && i < Count(); ++i)
        if (Code(i) == code)
            return int(qMin<qsizetype>(i, std::numeric_limits<int>::max()));
    return otherwise < Count() ? otherwise : -1;
}

bool TConverter::TakeRates(TRateList rates, double sourceAmount, TRateOrigins origins)
{
    const QString first = FFirst < 0 ? QString() : Code(FFirst).toString();
    const QString second = FSecond < 0 ? QString() : Code(FSecond).toString();
    // The new state is built and tried in a separate object, so an error in Convert leaves this
    // one untouched.
    TConverter taken(FRateSeparator);
    taken.FRateList = std::move(rates);
    taken.FOrigins = std::move(origins);
    taken.FFirst = taken.Position(first, 0);
    taken.FSecond = taken.Position(second, 1);
    taken.FFromSecond = FFromSecond;
    try {
        (void)taken.Convert(sourceAmount);
    } catch (const TError &) {
        return false;
    }
    *this = std::move(taken);
    return true;
}

TRateList ReadRateFile(const QString &fileName)
{
    const TEditionTexts &edition = Edition();
    return MakeRateList(ReadRegularFile(fileName, RateFileMaxSize, edition.RateFileTooLarge),
                        edition.EuroLine, edition.ForeignSeparator, edition.OwnSeparator);
}
