// The program's message boxes as they are really shown: texts that may come
// from the server are shown as they are, never as rich text, in the
// desktop's font.

#include "TestSupport.h"

#include "app/U_Application.h"
#include "controls/U_Dialogs.h"
#include "core/Edition.h"
#include "core/U_Errors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct TSeenBox
{
    bool Seen = false;
    Qt::TextFormat Format = Qt::AutoText;
    QString Text;
    QFont TextFont;
    int Width = 0;
};

// Waits for the next modal message box, notes how it shows its text and
// closes it.
void AnswerNextBox(const std::shared_ptr<TSeenBox> &seen, int roundsLeft = 500)
{
    QTimer::singleShot(10, [seen, roundsLeft] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (roundsLeft > 0)
                AnswerNextBox(seen, roundsLeft - 1);
            return;
        }
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        *seen = {true, box->textFormat(), box->text(), label ? label->font() : QFont(),
                 box->width()};
        box->done(0);
    });
}

const QString RichText =
    QStringLiteral("<h1 style=color:red>Licence expired</h1><img src=\"/some/local.png\">");

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The windows' font becomes the application's; the boxes must not take it.
    void initTestCase() { SetUpApplication(); }

    void boxesShowPlainText_data()
    {
        QTest::addColumn<std::function<void()>>("show");
        QTest::addColumn<QString>("expected");
        QTest::newRow("information box with markup")
            << std::function<void()>([] { ShowInformation(RichText); }) << RichText;
        QTest::newRow("error box with markup")
            << std::function<void()>([] { ShowErrorBox(RichText); }) << RichText + ".";
        QTest::newRow("counter with markup after its number") << std::function<void()>([] {
            Guarded([] { RaiseInvalidInteger(QStringLiteral("5 <b>expired</b>")); });
        }) << "'5 <b>expired</b>' is not a valid integer value.";
        QTest::newRow("short information")
            << std::function<void()>([] { ShowInformation(QStringLiteral("x")); }) << "x";
        QTest::newRow("short error")
            << std::function<void()>([] { ShowErrorBox(QStringLiteral("x")); }) << "x.";
    }

    void boxesShowPlainText()
    {
        QFETCH(std::function<void()>, show);
        QFETCH(QString, expected);
        const auto seen = std::make_shared<TSeenBox>();
        AnswerNextBox(seen);
        show();
        QVERIFY(seen->Seen);
        QCOMPARE(seen->Format, Qt::PlainText);
        QCOMPARE(seen->Text, expected);
        // In the desktop's font, like every other program's message boxes.
        QCOMPARE(seen->TextFont, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        // Wide enough for the window manager to show the caption whole.
        QVERIFY2(seen->Width >= CaptionRoom(Edition().ApplicationTitle),
                 qPrintable(QString::number(seen->Width)));
    }

    // A first rate of a mebibyte: the box quotes its first 100 characters,
    // so it is laid out as quickly as any other.
    void megabyteRateAtStartUp()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=" + QByteArray(1024 * 1024, '1') + "x\r\nGBP=0.8567\r\n");
        const auto seen = std::make_shared<TSeenBox>();
        AnswerNextBox(seen);
        TForm2 form(folder.Options());
        QVERIFY(seen->Seen);
        QCOMPARE(seen->Format, Qt::PlainText);
        QCOMPARE(seen->Text, "'" + QString(100, QLatin1Char('1')) + QChar(0x2026)
                                 + "' is not a valid floating point value.");
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
