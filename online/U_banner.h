#pragma once

#include "core/U_DateTime.h"
#include "online/U_PngReader.h"
#include "online/U_Refresh.h"

#include <QImage>
#include <QString>

#include <functional>

// The banner base address: the server followed by "/banner/banners/".
QString BannerBaseUrl(const QString &serverUrl);

// The largest counter body taken.
inline constexpr qint64 CounterMaxSize = 64LL * 1024;
// The largest banner picture taken.
inline constexpr qint64 BannerPictureMaxSize = 8LL * 1024 * 1024;

// What a counter body must be: at most CounterMaxSize and not a web page.
TBodyKind CounterBody();
// What a banner picture must be: at most BannerPictureMaxSize, and a PNG
// picture that the reader reads whole without error.
TBodyKind BannerPictureBody();

// The number of pictures on offer: the counter's first line as StrToInt
// reads it (raising its error); empty, 0 and negative mean one.
int BannerCount(const QByteArray &counterFile);

// Picks a picture number from 1 to count, uniformly, with a generator seeded
// from the clock.
int PickBannerNumber(int count);

using TBannerPicker = std::function<int(int count)>;

// Fetches the counter (kept in memory), picks one of the pictures and keeps
// it at the target; true when a file exists at the target afterwards, an old
// one included. A failed counter fetch fetches no picture.
bool DownloadBanner(const QString &baseUrl, const QString &target, TRefreshSession &session,
                    const TBannerPicker &pick = PickBannerNumber);

// The banner refresh of start-up: DownloadBanner when the banner is due
// (BannerNeedsUpdate) and its place may be replaced (MayReplaceFile).
void RefreshBanner(const TOnlineConfig &config, TInstant now, TRefreshSession &session);

// Draws the PNG file onto the 468x60 banner image (docs/online.md, "The
// banner"); false when there is no file, TError for one that is no picture.
bool DrawBanner(QImage &canvas, const QString &path);

// The drawing half of DrawBanner, for a picture already decoded.
void DrawPngPicture(QImage &canvas, const TPngPicture &picture);
