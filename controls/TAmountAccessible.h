#pragma once

class TAmountEdit;

// Lets screen readers read an amount field's text whole: every question about
// its text (by character, word, sentence, line or paragraph, at any offset)
// is answered by the field's own interface, at once, where Qt's own answers
// cut the last digit or never return at the end of the text. The interface
// also keeps the field's select-all on a keyboard entry from being heard
// apart from the focus (TAmountEdit::TakingFocus).
void MarkAsAmount(TAmountEdit *field);
