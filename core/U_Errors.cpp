/*
 * Builds error messages from the edition's texts and throws them as TError. Each Raise function
 * ends in a throw, so callers such as StrToFloat and StrToInt go on only with a good value.
 */
#include "core/U_Errors.h"

#include "core/Edition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString QuotedValue(QStringView text)
{
    // Exactly 100 characters pass unchanged; 101 become the first 100 and the ellipsis.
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

void RaiseCannotOpenFile(const QFile &file)
{
    // The system's own reason is in the system's language, not the
    // edition's: name the usual reasons in the edition's words instead.
    const TEditionTexts &edition = Edition();
    const QFileInfo info(file.fileName());
    // The order matters: a missing file is not readable either, and a readable folder would
    // otherwise end up as FileUnreadable.
    const QString reason = !info.exists()       ? edition.FileNotFound
                           : info.isDir()       ? edition.FileIsFolder
                           : !info.isReadable() ? edition.FileAccessDenied
                                                : edition.FileUnreadable;
    throw TError(edition.CannotOpenFile.arg(QDir::toNativeSeparators(file.fileName()), reason));
}

void RaiseInvalidPicture(const QString &libraryDetail)
{
    const TEditionTexts &edition = Edition();
    throw TError(edition.PictureDetails ? edition.InvalidPicture.arg(libraryDetail)
                                        : edition.InvalidPicture);
}

QString ErrorBoxText(const QString &message)
{
    // The test for empty comes first because back() needs a character. "!" sorts before ".", so a
    // message ending in either stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
