#include "main/U_Errors.h"

#include "app/Edition.h"

void RaiseInvalidFloat(QStringView text)
{
    throw TError(Edition().InvalidFloat.arg(text));
}

void RaiseInvalidInteger(QStringView text)
{
    throw TError(Edition().InvalidInteger.arg(text));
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
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
