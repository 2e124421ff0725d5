#include "controls/U_Dialogs.h"

#include "core/Edition.h"
#include "core/U_Errors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

TDialogHook &Hook()
{
    static TDialogHook hook;
    return hook;
}

} // namespace

int CaptionRoom(const QString &caption)
{
    // The window manager writes the caption in its own title font, mostly
    // bold, beside its buttons; a box no wider than its short message would
    // have the caption cut. The desktop's title font, bold, with room for
    // three buttons and the frame, is a fair bound.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(caption) + 140;
}

namespace {

// What both boxes share: the desktop's font, not the windows' own; plain
// text, since texts may come from the server and markup in them is shown as
// it is; and room for the caption.
void SetUpBox(QMessageBox &box)
{
    box.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    box.setTextFormat(Qt::PlainText);
    // The box sizes itself to its layout, so the room goes into it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionRoom(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void CentreOnScreen(QMessageBox &box)
{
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
    if (!box.parentWidget())
        CentreOnScreen(box);
    box.exec();
}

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
