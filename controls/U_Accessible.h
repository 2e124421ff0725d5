#pragma once

#include "app/Edition.h"

#include <functional>

class QComboBox;
class QWidget;

// Gives the widget the accessible name and description of the text.
void Describe(QWidget *widget, const TAccessibleText &text);

// Lets screen readers know a clickable picture or label as a link and follow
// it with their press action, as a mouse click would. The widget's accessible
// name and description say where it leads.
void MarkAsLink(QWidget *widget, std::function<void()> follow);

// Lets screen readers call a drop-down list by its accessible name, with
// its current entry as its value and text (Qt on Unix names it after the
// entry), and its list as its child.
void MarkAsNamedChoice(QComboBox *box);

// Lets screen readers know an amount field's up/down buttons as one button
// (named with Describe) whose increase and decrease actions step by +1 and -1.
void MarkAsStepButtons(QWidget *buttons, std::function<void(int)> step);
