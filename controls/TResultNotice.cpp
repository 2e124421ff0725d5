#include "controls/TResultNotice.h"

#include "controls/U_Accessible.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>

namespace {

// How long the result waits for the user's changes to pause.
constexpr int ResultPause = 600;

// A notification whose name is its message: a screen reader speaks it
// when it appears.
class TNoticeAccessible : public QAccessibleWidget
{
public:
    explicit TNoticeAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }
};

QAccessibleInterface *NoticeFactory(const QString &, QObject *object)
{
    auto *notice = qobject_cast<TResultNotice *>(object);
    return notice ? new TNoticeAccessible(notice) : nullptr;
}

} // namespace

TResultNotice *AnnounceResult(QLineEdit *result, std::function<QString()> message)
{
    return new TResultNotice(result, std::move(message));
}

TResultNotice::TResultNotice(QLineEdit *result, std::function<QString()> message)
    : QWidget(result->window()), FResult(result), FMessage(std::move(message))
{
    InstallFactoryOnce<&NoticeFactory>();
    setObjectName(QStringLiteral("ResultNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
    // Built as a plain widget, it may have had a plain widget's interface.
    ForgetOtherInterface<TNoticeAccessible>(this);
    FPause.setSingleShot(true);
    FPause.setInterval(ResultPause);
    connect(result, &QLineEdit::textChanged, this, &TResultNotice::Expect);
    connect(&FPause, &QTimer::timeout, this, &TResultNotice::Appear);
}

TResultNotice::TResultNotice(QWidget *window) : QWidget(window)
{
    InstallFactoryOnce<&NoticeFactory>();
    setObjectName(QStringLiteral("CheckNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
    ForgetOtherInterface<TNoticeAccessible>(this);
}

void TResultNotice::Say(const QString &message)
{
    hide();
    setAccessibleName(message);
    show();
}

void TResultNotice::Expect()
{
    // The start-up conversion, before the window shows, is not the user's.
    if (FResult && FResult->isVisible())
        FPause.start();
}

void TResultNotice::Appear()
{
    // Heard from the field typed into or a picker; the result field itself
    // reads its own text.
    QWidget *focus = QApplication::focusWidget();
    if (!FResult || !focus || focus == FResult || focus->window() != FResult->window())
        return;
    hide();
    setAccessibleName(FMessage());
    show();
}
