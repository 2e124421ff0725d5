// Framework floor for startup: a minimal Qt 6 Widgets window of the same
// shape as the product's main window, with none of its logic.
//   one 574x228 QWidget (fixed size), 2 QLineEdit, 2 QComboBox holding
//   36 small icons each (generated in code, 16x11 px, with a text item),
//   3 QLabel (one of them shows a generated 468x60 banner pixmap).
//
// Options:
//   --exit-after-show   quit from the event loop right after show()
//                       (QTimer::singleShot(0, qApp, &QApplication::quit))
//   --exit-after-paint  quit right after the window's first paint event
// Without an option it runs until it is closed or killed.
//
// Build (no qmake/cmake needed):
//   g++ -O2 -fPIC -o qt-floor qt-floor.cpp $(pkg-config --cflags --libs Qt6Widgets)
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

QIcon makeIcon(int i)
{
    QPixmap pm(16, 11);
    pm.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
    QPainter p(&pm);
    p.setPen(QColor::fromHsv((i * 73) % 360, 255, 120));
    p.drawRect(0, 0, 15, 10);
    p.fillRect(2, 2, 5, 4, Qt::white);
    return QIcon(pm);
}

QPixmap makeBanner()
{
    QPixmap pm(468, 60);
    pm.fill(QColor(40, 90, 160));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("banner 468x60"));
    return pm;
}

class FirstPaintQuit : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bool exitAfterShow = false, exitAfterPaint = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--exit-after-show"))
            exitAfterShow = true;
        if (!std::strcmp(argv[i], "--exit-after-paint"))
            exitAfterPaint = true;
    }

    QWidget w;
    w.setWindowTitle(QStringLiteral("qt-floor"));
    w.setFixedSize(574, 228);
    auto *grid = new QGridLayout(&w);

    auto *banner = new QLabel(&w);
    banner->setPixmap(makeBanner());
    banner->setAlignment(Qt::AlignCenter);
    grid->addWidget(banner, 0, 0, 1, 2);

    QStringList codes;
    for (int i = 0; i < 36; ++i)
        codes << QStringLiteral("C%1%2").arg(QChar('A' + i % 26)).arg(i, 2, 10, QChar('0'));

    for (int col = 0; col < 2; ++col) {
        auto *edit = new QLineEdit(&w);
        edit->setText(col == 0 ? QStringLiteral("1") : QStringLiteral("0.92"));
        auto *combo = new QComboBox(&w);
        combo->setMaxVisibleItems(12);
        for (int i = 0; i < 36; ++i)
            combo->addItem(makeIcon(i), codes[i]);
        combo->setCurrentIndex(col == 0 ? 0 : 1);
        grid->addWidget(edit, 1, col);
        grid->addWidget(combo, 2, col);
    }
    auto *rate = new QLabel(QStringLiteral("1 CA00 = 0.92 CB01"), &w);
    auto *status = new QLabel(QStringLiteral("rates: 2024-01-01"), &w);
    grid->addWidget(rate, 3, 0);
    grid->addWidget(status, 3, 1);

    FirstPaintQuit fpq;
    if (exitAfterPaint)
        w.installEventFilter(&fpq);
    w.show();
    if (exitAfterShow)
        QTimer::singleShot(0, qApp, &QApplication::quit);
    return app.exec();
}
