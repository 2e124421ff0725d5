#include "online/U_banner.h"

#include <QFileInfo>

// Provisional: the banner rotation is not in place yet.
QString BannerBaseUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/banner/banners/");
}

QString GetBannerFileName(const QString &executablePath)
{
    const QFileInfo info(executablePath);
    const QString suffix = info.suffix();
    const QString full = info.absoluteFilePath();
    if (suffix.isEmpty())
        return full + QStringLiteral(".dat");
    return full.left(full.size() - suffix.size()) + QStringLiteral("dat");
}

bool BannerNeedsUpdate(const QString &, TDateTime)
{
    return false;
}

bool DownloadBanner(const QString &, const QString &)
{
    return false;
}

void RefreshBanner(const TOnlineConfig &, TDateTime)
{
}

bool DrawBanner(QImage &, const QString &)
{
    return false;
}
