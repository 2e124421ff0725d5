#include "TestConfig.h"
#include "TestSupport.h"

#include "about/Unit3.h"
#include "app/U_Application.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TImage.h"
#include "controls/U_Pictures.h"
#include "data/U_Data.h"

#include <QImageReader>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// Pictures are compared premultiplied, as the build packs them and the screen
// draws them. Taking them back to straight alpha would compare Qt's rounding
// instead: it differs by one in faint pixels between instruction sets.
constexpr QImage::Format Compared = QImage::Format_ARGB32_Premultiplied;

// The picture file that the build packed into the program.
QImage PictureFile(const QString &name)
{
    QImageReader reader(QStringLiteral(VALLUMO_PICTURE_FILES "/") + name);
    return reader.read().convertToFormat(Compared);
}

QImage Pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(Compared);
}

} // namespace

// The built-in pictures on a screen at 200 %: each comes from the picture
// drawn for that density, and the layout keeps its device-independent pixels.
class TestPictures : public QObject
{
    Q_OBJECT

public:
    // Before the application object: every screen at twice the density.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private slots:
    void initTestCase()
    {
        SetUpApplication();
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
    }

    void picturesOfTheDensity_data()
    {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        const QList<QPixmap> coins = CoinPictures();
        QTest::newRow("euro coin") << coins.value(0) << "coins/coin_eur@2x.png" << QSize(24, 24);
        QTest::newRow("dollar coin") << coins.value(1) << "coins/coin_usd@2x.png" << QSize(24, 24);
        QTest::newRow("plain coin")
            << coins.value(CurrencyCount - 1) << "coins/coin_plain@2x.png" << QSize(24, 24);
        QTest::newRow("neutral coin (beyond the catalogue)")
            << coins.value(UnknownCurrencyRow()) << "coins/coin_neutral@2x.png" << QSize(24, 24);
        QTest::newRow("banner frame")
            << BannerFramePicture() << "banner_frame@2x.png" << QSize(476, 68);
        QTest::newRow("banner placeholder")
            << BannerPlaceholderPixmap() << "banner_placeholder@2x.png" << QSize(468, 60);
        QTest::newRow("about logo") << AboutLogoPicture() << "logo@2x.png" << QSize(48, 48);
        QTest::newRow("logo mark (about button)")
            << LogoMarkIcon().pixmap(QSize(40, 32), 2.0) << "logo_mark@2x.png" << QSize(40, 32);
        for (int size : {16, 24, 32, 48})
            QTest::addRow("program icon, %d pixels", size)
                << ProgramIcon().pixmap(QSize(size, size), 2.0)
                << QStringLiteral("icon_%1@2x.png").arg(size) << QSize(size, size);
        // Icons keep their picture for one pixel per point beside the dense
        // one, for a window moved to an ordinary screen.
        QTest::newRow("logo mark, one pixel per point")
            << LogoMarkIcon().pixmap(QSize(40, 32), 1.0) << "logo_mark.png" << QSize(40, 32);
        QTest::newRow("program icon, 24 pixels, one pixel per point")
            << ProgramIcon().pixmap(QSize(24, 24), 1.0) << "icon_24.png" << QSize(24, 24);
    }
    void picturesOfTheDensity()
    {
        QFETCH(QPixmap, picture);
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QCOMPARE(picture.devicePixelRatio(), file.contains(QLatin1String("@2x")) ? 2.0 : 1.0);
        QCOMPARE(picture.deviceIndependentSize().toSize(), size);
        QCOMPARE(Pixels(picture), PictureFile(file));
    }

    void aPixelOffByOneStepFails()
    {
        // The faint edge of the icon, where straight alpha rounds differently:
        // premultiplied, a packed pixel one step off still differs.
        QImage packed = Pixels(ProgramIcon().pixmap(QSize(48, 48), 2.0));
        const QImage file = PictureFile(QStringLiteral("icon_48@2x.png"));
        QCOMPARE(packed, file);
        const QRgb pixel = packed.pixel(66, 7);
        QVERIFY(qAlpha(pixel) > 0 && qAlpha(pixel) < 255);
        const int red = qRed(pixel) > 0 ? qRed(pixel) - 1 : 1;
        packed.setPixel(66, 7, qRgba(red, qGreen(pixel), qBlue(pixel), qAlpha(pixel)));
        QVERIFY(packed != file);
    }

    void bannerCanvasKeepsOnePixelPerPoint()
    {
        // Banners are drawn onto it pixel by pixel, 468x60 whatever the screen.
        const QImage canvas = BannerPlaceholderPicture();
        QCOMPARE(canvas.size(), QSize(468, 60));
        QCOMPARE(canvas.devicePixelRatio(), 1.0);
    }

    void layoutInDeviceIndependentPixels_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Image3") << "Image3" << QRect(48, 8, 476, 68);
        QTest::newRow("Image4") << "Image4" << QRect(52, 12, 468, 60);
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(520, 180, 46, 41);
        QTest::newRow("ed1") << "ed1" << QRect(112, 108, 100, 26);
        QTest::newRow("ed2") << "ed2" << QRect(112, 156, 100, 26);
        QTest::newRow("cur1") << "cur1" << QRect(224, 106, 240, 30);
        QTest::newRow("cur2") << "cur2" << QRect(224, 154, 240, 30);
        QTest::newRow("Image2") << "Image2" << QRect(16, 24, 48, 48);
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(168, 111, 120, 25);
        QTest::newRow("lab_sources") << "lab_sources" << QRect();
        QTest::newRow("url_ecb") << "url_ecb" << QRect();
        QTest::newRow("url_un") << "url_un" << QRect();
    }
    void layoutInDeviceIndependentPixels()
    {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        const TShownWindows windows(QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(windows.Main->size(), QSize(574, 228));
        QCOMPARE(windows.About->size(), QSize(440, 147));
        QWidget *widget = windows.Find(control);
        QVERIFY(widget);
        if (geometry.isNull()) {
            // Sized to its text: whole at this density too, and in the window.
            const auto *label = qobject_cast<QLabel *>(widget);
            QVERIFY(label);
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(windows.About->rect().contains(label->geometry()));
        } else {
            QCOMPARE(widget->geometry(), geometry);
        }
        QCOMPARE(windows.Main->SpeedButton1->iconSize(), QSize(40, 32));
    }

    void bannerShownSharpUntilDrawnOn()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=2\r\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        const QRect banner(52 * 2, 12 * 2, 468 * 2, 60 * 2);
        QCOMPARE(form.grab().toImage().convertToFormat(Compared).copy(banner),
                 PictureFile(QStringLiteral("banner_placeholder@2x.png")));

        // A banner drawn onto the canvas replaces the placeholder.
        form.Image4->Picture().fill(qRgb(250, 10, 20));
        const QImage shown = form.grab().toImage().copy(banner);
        QCOMPARE(shown.pixel(0, 0), qRgb(250, 10, 20));
        QCOMPARE(shown.pixel(935, 119), qRgb(250, 10, 20));
    }

    // The update label with the note of two UN rates stays whole and clear
    // of the about button.
    void updateLabelWholeWithUnRates()
    {
        TProgramFolder folder;
        folder.WriteStarterTables();
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        for (auto [picker, code] : {std::pair{form.cur1, "ZWG"}, std::pair{form.cur2, "XCG"}})
            for (int i = 0; i < picker->count(); ++i)
                if (picker->EntryCode(i) == QLatin1String(code))
                    picker->setCurrentIndex(i);
        QVERIFY2(form.lab_update->text().contains(QStringLiteral("ZWG, XCG")),
                 qPrintable(form.lab_update->text()));
        QVERIFY(LabelShowsItsWholeText(form));
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
