#pragma once

#include <QWidget>

// The amount field's up/down button.
class TSpinButton : public QWidget
{
    Q_OBJECT

public:
    explicit TSpinButton(QWidget *parent = nullptr);
};
