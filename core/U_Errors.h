#pragma once

#include <QString>

#include <exception>

class QFile;

// An error that ends the event handler it was raised in; the window edge shows
// its message in the error box and the program goes on.
class TError : public std::exception
{
public:
    explicit TError(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// The most characters of a value that an error message quotes.
inline constexpr qsizetype MaxQuotedValue = 100;

// A value as an error message quotes it: as it is, or when longer than
// MaxQuotedValue characters its first MaxQuotedValue followed by "…". A
// message box is laid out around its whole text, which for a value of a few
// megabytes takes minutes.
QString QuotedValue(QStringView text);

// The errors of number conversion and arithmetic, in the edition's language;
// the value that is no number is quoted as QuotedValue gives it.
[[noreturn]] void RaiseInvalidFloat(QStringView text);
[[noreturn]] void RaiseInvalidInteger(QStringView text);
[[noreturn]] void RaiseDivisionByZero();
[[noreturn]] void RaiseInvalidOperation();
[[noreturn]] void RaiseOverflow();

// A file that failed to open, with the reason in the edition's language.
[[noreturn]] void RaiseCannotOpenFile(const QFile &file);

// A banner file that is no valid PNG picture; libraryDetail is the PNG
// library's (English) reason.
[[noreturn]] void RaiseInvalidPicture(const QString &libraryDetail);

// The text the error box shows: the message, with a "." appended when its
// last character sorts after "." (a letter, a digit, a colon, ...).
QString ErrorBoxText(const QString &message);
