#include "main/U_Pictures.h"

#include "data/U_Data.h"

#include <QImageReader>

#include <array>

namespace {

// The pictures are PNG files built into the program. Naming the format and
// turning off detection keeps Qt on its built-in PNG reader: detection would
// load every image-format plugin (and what they link) to ask each of them.
QImage ReadPicture(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap ReadPixmap(const QString &path)
{
    return QPixmap::fromImage(ReadPicture(path));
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
    return ReadPicture(QStringLiteral(":/banner_placeholder.png"))
        .convertToFormat(QImage::Format_RGB32);
}

QPixmap LogoMarkPicture()
{
    return ReadPixmap(QStringLiteral(":/logo_mark.png"));
}

QPixmap AboutLogoPicture()
{
    return ReadPixmap(QStringLiteral(":/logo.png"));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(ReadPixmap(QStringLiteral(":/icon_%1.png").arg(size)));
    return icon;
}
