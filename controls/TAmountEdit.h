#pragma once

#include "main/U_Format.h"

#include <QLineEdit>

// An amount field: a number with two decimals and digit grouping, never below
// 0. It raises changed() only when its value changes, and entered() when it
// receives the focus.
class TAmountEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TAmountEdit(QWidget *parent = nullptr);

    // The separators to write and read with; the settings object is shared
    // with the main window and must outlive the field.
    void SetFormatSettings(const TFormatSettings *settings);

    long double Value() const;
    void SetValue(long double value);

signals:
    void changed();
    void entered();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void TextEdited();
    const TFormatSettings &Settings() const;

    const TFormatSettings *FSettings = nullptr;
    long double FLastValue = 1;
};
