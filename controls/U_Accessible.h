#pragma once

#include "core/Edition.h"

#include <QAccessible>
#include <QObject>

#include <functional>

class QWidget;

// What a screen reader is told of Qt's own widgets. Each control of this
// program gives its own interface beside it (controls/TAmountAccessible,
// TPickerAccessible, TSpinButton, TResultNotice), each with its factory.

// Gives the widget the accessible name and description of the text.
void Describe(QWidget *widget, const TAccessibleText &text);

// Lets screen readers know a clickable picture or label as a link and follow
// it with their press action, as a mouse click would. The widget's accessible
// name and description say where it leads.
void MarkAsLink(QWidget *widget, std::function<void()> follow);

// Lets screen readers know a button whose press opens a modal window: the
// press action returns at once and the press follows from the event loop,
// so that the screen reader's call does not wait for the window to close.
void MarkAsModalButton(QWidget *button, std::function<void()> press);

// Lets screen readers know a top-level window as a frame, where a plain
// widget would read as a filler.
void MarkAsFrame(QWidget *window);

// Puts a unit's accessibility factory before Qt's own, once however many
// widgets the unit marks.
template <QAccessible::InterfaceFactory Factory> void InstallFactoryOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The mark of class TMark that a unit left on the object to know it again in
// its accessibility factory: a child object of a plain C++ class, which
// qobject_cast cannot tell from other children.
template <class TMark> TMark *MarkOf(const QObject *object)
{
    if (!object)
        return nullptr;
    for (QObject *child : object->children())
        if (auto *mark = dynamic_cast<TMark *>(child))
            return mark;
    return nullptr;
}

// Qt may have made the widget's interface before the widget was marked (a
// label makes it when its text is set); that one would hide the marked one,
// of class TInterface, and goes.
template <class TInterface> void ForgetOtherInterface(QObject *object)
{
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    if (made && !dynamic_cast<TInterface *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
