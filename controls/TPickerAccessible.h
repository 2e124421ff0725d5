#pragma once

class QComboBox;

// Lets screen readers call a drop-down list by its accessible name, with
// its current entry as its value and text (Qt on Unix names it after the
// entry), and its list as its child. A currency picker's list is made only
// when a screen reader asks for it.
void MarkAsNamedChoice(QComboBox *box);
