#include "controls/TSpinButton.h"

TSpinButton::TSpinButton(QWidget *parent) : QWidget(parent)
{
}
