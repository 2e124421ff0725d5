#pragma once

#include "main/U_DateTime.h"
#include "online/U_Refresh.h"

#include <QImage>
#include <QString>

// The banner base address: the server followed by "/banner/banners/".
QString BannerBaseUrl(const QString &serverUrl);

// The executable's full path with its extension replaced by ".dat" (".dat"
// appended when it has none).
QString GetBannerFileName(const QString &executablePath);

// True when the file is missing or older than eight hours at now.
bool BannerNeedsUpdate(const QString &path, TDateTime now);

// Fetches the counter, picks one of the pictures at random and fetches it to
// the target; true when a file exists at the target afterwards.
bool DownloadBanner(const QString &baseUrl, const QString &target);

// The banner refresh of start-up: DownloadBanner when the banner is stale.
void RefreshBanner(const TOnlineConfig &config, TDateTime now);

// Draws the PNG file onto the 468x60 banner image; false when there is no
// file. A file that is not a valid picture raises TError and draws nothing.
bool DrawBanner(QImage &canvas, const QString &path);
