/*
 * Shows information and error texts in application-modal boxes that hold the caller until closed,
 * captioned with the edition's title. Both functions first look for a hook; when one is set, it
 * gets the caption and text and no box appears. An exception is sorted by type into a message and
 * then takes the error path, so the hook hears of it too.
 */
#include "main/U_Dialogs.h"

#include "app/Edition.h"
#include "main/U_Errors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

TDialogHook &Hook()
{
    // Built on first use, so a hook can be set during static initialisation too.
    static TDialogHook hook;
    return hook;
}

// What both boxes share: the desktop's font, not the windows' own, and
// plain text, since texts may come from the server and markup in them is
// shown as it is.
void SetUpBox(QMessageBox &box)
{
    box.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    box.setTextFormat(Qt::PlainText);
}

void CentreOnScreen(QMessageBox &box)
{
    // Sizing comes first, because the frame centred below is only right once the box has its final
    // size.
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}

} // namespace

void SetDialogHook(TDialogHook hook)
{
    Hook() = std::move(hook);
}

void ShowInformation(const QString &text)
{
    const QString caption = Edition().ApplicationTitle;
    if (Hook()) {
        Hook()(TDialogKind::Information, caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text);
    SetUpBox(box);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(box);
    box.exec();
}

void ShowErrorBox(const QString &message)
{
    const QString caption = Edition().ApplicationTitle;
    const QString text = ErrorBoxText(message);
    if (Hook()) {
        Hook()(TDialogKind::Error, caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    SetUpBox(box);
    box.setWindowModality(Qt::ApplicationModal);
    // With an active window as parent, Qt places the box over it; only a box without one needs
    // centring.
    if (!box.parentWidget())
        CentreOnScreen(box);
    box.exec();
}

// The pointer must hold an exception, since rethrowing a null one is undefined. std::bad_alloc is
// caught before its base std::exception, or its own text would never be used.
void ShowCurrentException(std::exception_ptr error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const TError &e) {
            ShowErrorBox(e.Message());
        } catch (const std::bad_alloc &) {
            ShowErrorBox(Edition().OutOfMemory);
        } catch (const std::exception &e) {
            ShowErrorBox(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowErrorBox(Edition().UnknownError);
        }
    } catch (...) {
        // Showing the box itself failed; there is nothing left to tell.
    }
}
