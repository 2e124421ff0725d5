#include "controls/U_AmountText.h"

// Provisional: a plain two-decimal text until the amount field's own rules
// are in place.
QString FormatAmount(long double value, const TFormatSettings &settings)
{
    if (value < 0)
        value = 0;
    QString text = QString::number(double(value), 'f', 2);
    text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

long double ReadAmount(QStringView text, const TFormatSettings &settings)
{
    QString plain = text.toString();
    if (!settings.ThousandSeparator.isNull() && settings.ThousandSeparator != settings.DecimalSeparator)
        plain.remove(settings.ThousandSeparator);
    long double value = 0;
    if (!TryTextToFloat(plain, settings.DecimalSeparator, value))
        return 0;
    return value;
}
