#include "controls/U_Pictures.h"

#include "controls/U_PictureData.h"
#include "data/U_Data.h"

#include <QGuiApplication>

#include <array>

namespace {

// The pictures are compiled in as ready pixels: an image made on them copies
// and decodes nothing. The name is the picture's file in resources/ without
// ".png"; scale 2 picks its "@2x" twin.
QImage Picture(const char *name, int scale)
{
    const TPackedPicture *packed = FindPackedPicture(name, scale);
    Q_ASSERT_X(packed, "Picture", name);
    if (!packed)
        return QImage();
    QImage image(packed->Pixels, packed->Width, packed->Height, packed->BytesPerLine,
                 packed->Format);
    if (packed->ColorCount > 0)
        image.setColorTable(QList<QRgb>(packed->Colors, packed->Colors + packed->ColorCount));
    image.setDevicePixelRatio(scale);
    return image;
}

// The picture drawn for the screens' density: its twin of twice the pixels
// wherever a point is more than one pixel (as Qt's "@2x" files are chosen),
// the picture itself otherwise. Either way it covers the same
// device-independent size.
int ScreenScale()
{
    return qGuiApp && qGuiApp->devicePixelRatio() > 1.0 ? 2 : 1;
}

QPixmap ScreenPixmap(const char *name)
{
    return QPixmap::fromImage(Picture(name, ScreenScale()));
}

// An icon with the picture for one pixel per point and, on dense screens,
// its "@2x" twin. The twin is left out elsewhere: X takes every size an icon
// has when a window is created, so it would be converted on every start for
// nothing.
void AddDensities(QIcon &icon, const char *name)
{
    icon.addPixmap(QPixmap::fromImage(Picture(name, 1)));
    if (ScreenScale() > 1)
        icon.addPixmap(QPixmap::fromImage(Picture(name, 2)));
}

const char *CoinName(TCoin coin)
{
    switch (coin) {
    case TCoin::Euro: return "coins/coin_eur";
    case TCoin::Dollar: return "coins/coin_usd";
    case TCoin::Yen: return "coins/coin_jpy";
    case TCoin::Pound: return "coins/coin_gbp";
    case TCoin::Plain: break;
    case TCoin::Neutral: return "coins/coin_neutral";
    }
    return "coins/coin_plain";
}

} // namespace

QList<QPixmap> CoinPictures()
{
    // Most rows share the plain or the neutral coin: each picture is made
    // once, and the rows that show it share it (a pixmap copy is a reference).
    constexpr int CoinKinds = int(TCoin::Neutral) + 1;
    std::array<QPixmap, CoinKinds> read;
    QList<QPixmap> pictures;
    pictures.reserve(CurrencyRowCount());
    for (int i = 0; i < CurrencyRowCount(); ++i) {
        const TCoin coin = CoinOfRow(i);
        QPixmap &picture = read[int(coin)];
        if (picture.isNull())
            picture = ScreenPixmap(CoinName(coin));
        pictures.append(picture);
    }
    return pictures;
}

QPixmap BannerFramePicture()
{
    // The frame keeps its colour table: in the screen's format it would be
    // four bytes a pixel on the heap, most of them under the banner, while
    // the painter draws a pixmap of a colour table as it is.
    return QPixmap::fromImage(Picture("banner_frame", ScreenScale()), Qt::NoFormatConversion);
}

QImage BannerPlaceholderPicture()
{
    return Picture("banner_placeholder", 1).convertToFormat(QImage::Format_RGB32);
}

QPixmap BannerPlaceholderPixmap()
{
    // At one pixel per point this would be the canvas's own pixels made a
    // second time.
    if (ScreenScale() == 1)
        return QPixmap();
    return ScreenPixmap("banner_placeholder");
}

QIcon LogoMarkIcon()
{
    QIcon icon;
    AddDensities(icon, "logo_mark");
    return icon;
}

QPixmap AboutLogoPicture()
{
    return ScreenPixmap("logo");
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char *name : {"icon_16", "icon_24", "icon_32", "icon_48"})
        AddDensities(icon, name);
    return icon;
}
