/*
 * Throws the edition's message texts as TError, with quoted input cut to a limit first, and
 * finishes a message for the error box.
 */
#include "main/U_Errors.h"

#include "app/Edition.h"

QString QuotedValue(QStringView text)
{
    if (text.size() <= MaxQuotedValue)
        return text.toString();
    return text.left(MaxQuotedValue).toString() + QChar(0x2026);
}

void RaiseInvalidFloat(QStringView text)
{
    throw TError(Edition().InvalidFloat.arg(QuotedValue(text)));
}

void RaiseInvalidInteger(QStringView text)
{
    throw TError(Edition().InvalidInteger.arg(QuotedValue(text)));
}

void RaiseDivisionByZero()
{
    throw TError(Edition().DivisionByZero);
}

void RaiseInvalidOperation()
{
    throw TError(Edition().InvalidOperation);
}

void RaiseOverflow()
{
    throw TError(Edition().Overflow);
}

QString ErrorBoxText(const QString &message)
{
    // Only a last character sorting after the full stop, such as a letter or digit, gets one
    // added; "Done." and "Done!" stay unchanged.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
