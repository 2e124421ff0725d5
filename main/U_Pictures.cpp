#include "main/U_Pictures.h"

#include "data/U_Data.h"

namespace {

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

}  // namespace

QList<QPixmap> CoinPictures()
{
    QList<QPixmap> pictures;
    pictures.reserve(CurrencyCount);
    for (int i = 0; i < CurrencyCount; ++i)
        pictures.append(QPixmap(CoinFile(CoinOfRow(i))));
    return pictures;
}

QPixmap BannerFramePicture()
{
    return QPixmap(QStringLiteral(":/banner_frame.png"));
}

QImage BannerPlaceholderPicture()
{
    return QImage(QStringLiteral(":/banner_placeholder.png")).convertToFormat(QImage::Format_RGB32);
}

QPixmap LogoMarkPicture()
{
    return QPixmap(QStringLiteral(":/logo_mark.png"));
}

QPixmap AboutLogoPicture()
{
    return QPixmap(QStringLiteral(":/logo.png"));
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addFile(QStringLiteral(":/icon_%1.png").arg(size), QSize(size, size));
    return icon;
}
