#include "controls/TAmountEdit.h"

#include "controls/U_AmountText.h"

#include <QFocusEvent>

// Provisional: a plain line edit with the field's operations, until the
// field's own editing rules are in place.

TAmountEdit::TAmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setText(FormatAmount(1, Settings()));
    connect(this, &QLineEdit::textEdited, this, &TAmountEdit::TextEdited);
}

void TAmountEdit::SetFormatSettings(const TFormatSettings *settings)
{
    FSettings = settings;
}

const TFormatSettings &TAmountEdit::Settings() const
{
    static const TFormatSettings fallback;
    return FSettings ? *FSettings : fallback;
}

long double TAmountEdit::Value() const
{
    return ReadAmount(text(), Settings());
}

void TAmountEdit::SetValue(long double value)
{
    const QString newText = FormatAmount(value, Settings());
    if (newText == text())
        return;
    setText(newText);
    if (window()->isVisible())
        TextEdited();
}

void TAmountEdit::TextEdited()
{
    const long double value = Value();
    if (value != FLastValue) {
        FLastValue = value;
        emit changed();
    }
}

void TAmountEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit entered();
}
