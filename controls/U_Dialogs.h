#pragma once

#include <QString>

#include <exception>
#include <functional>

// The program's two message boxes, and the one edge where an error that
// escapes an event handler becomes the error box. Qt must never see an
// exception leave a slot.

enum class TDialogKind { Information, Error };

// Tests answer the boxes through this hook instead of seeing them shown.
using TDialogHook =
    std::function<void(TDialogKind kind, const QString &caption, const QString &text)>;
void SetDialogHook(TDialogHook hook);

// Both boxes show their text as plain text, never as rich text, in the
// desktop's font rather than the windows' own.

// The information box: caption the application title, no icon, one "OK"
// button that is the default and the cancel button, centred on the screen.
void ShowInformation(const QString &text);

// The error box: caption the application title, the stop icon, one OK
// button; the message with the "." rule applied. All windows are disabled
// while it is shown.
void ShowErrorBox(const QString &message);

// The least width of a box whose caption the window manager shows whole.
int CaptionRoom(const QString &caption);

// Shows the message of the exception being handled in the error box.
void ShowCurrentException(std::exception_ptr error) noexcept;

// Runs an event handler; an error that escapes it ends it and is shown in the
// error box. Returns false when the handler failed.
template <class F> bool Guarded(F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        ShowCurrentException(std::current_exception());
        return false;
    }
}
