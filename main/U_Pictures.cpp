#include "main/U_Pictures.h"

#include "data/U_Data.h"

#include <QGuiApplication>
#include <QImageReader>

#include <array>

namespace {

// The pictures are PNG files built into the program. Naming the format and
// turning off detection keeps Qt on its built-in PNG reader: detection would
// load every image-format plugin (and what they link) to ask each of them.
QImage ReadFile(const QString &path, qreal ratio)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    image.setDevicePixelRatio(ratio);
    return image;
}

// The screens' density: 2 at 200 %.
qreal ScreenRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// The picture drawn for the given density: its "@2x" twin on dense screens
// (Qt's naming convention), the picture itself otherwise. Either way it
// covers the same device-independent size.
QImage ReadPicture(const QString &path, qreal ratio = ScreenRatio())
{
    qreal found = 1.0;
    const QString chosen = qt_findAtNxFile(path, ratio, &found);
    return ReadFile(chosen, found);
}

QPixmap ReadPixmap(const QString &path)
{
    return QPixmap::fromImage(ReadPicture(path));
}

// An icon with the picture for one pixel per point and, on dense screens,
// its "@2x" twin. The twin is left out elsewhere: X takes every size an icon
// has when a window is created, so it would be read on every start for
// nothing.
void AddDensities(QIcon &icon, const QString &path)
{
    icon.addPixmap(QPixmap::fromImage(ReadPicture(path, 1.0)));
    if (ScreenRatio() > 1.0)
        icon.addPixmap(QPixmap::fromImage(ReadPicture(path, 2.0)));
}

QString CoinFile(TCoin coin)
{
    switch (coin) {
    case TCoin::Euro: return QStringLiteral(":/coins/coin_eur.png");
    case TCoin::Dollar: return QStringLiteral(":/coins/coin_usd.png");
    case TCoin::Yen: return QStringLiteral(":/coins/coin_jpy.png");
    case TCoin::Pound: return QStringLiteral(":/coins/coin_gbp.png");
    case TCoin::Plain: break;
    }
    return QStringLiteral(":/coins/coin_plain.png");
}

} // namespace

QList<QPixmap> CoinPictures()
{
    // Most rows share the plain coin: each picture is read once, and the rows
    // that show it share its pixels (a pixmap copy is a reference).
    constexpr int CoinKinds = int(TCoin::Plain) + 1;
    std::array<QPixmap, CoinKinds> read;
    QList<QPixmap> pictures;
    pictures.reserve(CurrencyCount);
    for (int i = 0; i < CurrencyCount; ++i) {
        const TCoin coin = CoinOfRow(i);
        QPixmap &picture = read[int(coin)];
        if (picture.isNull())
            picture = ReadPixmap(CoinFile(coin));
        pictures.append(picture);
    }
    return pictures;
}

QPixmap BannerFramePicture()
{
    return ReadPixmap(QStringLiteral(":/banner_frame.png"));
}

QImage BannerPlaceholderPicture()
{
    return ReadPicture(QStringLiteral(":/banner_placeholder.png"), 1.0)
        .convertToFormat(QImage::Format_RGB32);
}

QPixmap BannerPlaceholderPixmap()
{
    // At one pixel per point this would be the canvas's own pixels read a
    // second time.
    if (ScreenRatio() <= 1.0)
        return QPixmap();
    return ReadPixmap(QStringLiteral(":/banner_placeholder.png"));
}

QIcon LogoMarkIcon()
{
    QIcon icon;
    AddDensities(icon, QStringLiteral(":/logo_mark.png"));
    return icon;
}

QPixmap AboutLogoPicture()
{
    return ReadPixmap(QStringLiteral(":/logo.png"));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        AddDensities(icon, QStringLiteral(":/icon_%1.png").arg(size));
    return icon;
}
