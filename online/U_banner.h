#pragma once

#include "core/U_DateTime.h"
#include "online/U_PngReader.h"
#include "online/U_Refresh.h"

#include <QImage>
#include <QString>

#include <functional>

// The banner base address: the server followed by "/banner/banners/".
QString BannerBaseUrl(const QString &serverUrl);

// The executable's full path with its extension replaced by ".dat" (".dat"
// appended when it has none).
QString GetBannerFileName(const QString &executablePath);

// True when the file needs fetching at now (FileNeedsRefresh: missing,
// unreadable, older than eight hours or dated too far ahead).
bool BannerNeedsUpdate(const QString &path, TInstant now);

// The largest counter body taken.
inline constexpr qint64 CounterMaxSize = 64LL * 1024;
// The largest banner picture taken.
inline constexpr qint64 BannerPictureMaxSize = 8LL * 1024 * 1024;

// What a counter body must be: at most CounterMaxSize and not a web page.
TBodyKind CounterBody();
// What a banner picture must be: at most BannerPictureMaxSize, and a PNG
// picture that the reader reads whole without error.
TBodyKind BannerPictureBody();

// The number of pictures on offer from the counter's contents: its first
// line (up to the first CR, LF or zero byte; the rest is not looked at) read
// as a signed 32-bit whole number (StrToInt, which raises the "is not a
// valid integer value" error). An empty file, 0 and a negative count all
// mean one picture.
int BannerCount(const QByteArray &counterFile);

// Picks a picture number from 1 to count, uniformly, with a generator seeded
// from the clock.
int PickBannerNumber(int count);

using TBannerPicker = std::function<int(int count)>;

// Fetches the counter (kept in memory, so no scratch file can be left
// behind), picks one of the pictures and fetches it to the target; true
// when a file exists at the target afterwards, an old one included. A
// failed counter fetch fetches no picture.
bool DownloadBanner(const QString &baseUrl, const QString &target, TRefreshSession &session,
                    const TBannerPicker &pick = PickBannerNumber);

// The banner refresh of start-up: DownloadBanner when the banner is stale
// and its place may be replaced (MayReplaceFile).
void RefreshBanner(const TOnlineConfig &config, TInstant now, TRefreshSession &session);

// True when a start at now will fetch something: the rate file or the
// banner file is missing or stale (FileNeedsRefresh). RefreshRates and
// RefreshBanner decide with the same rules.
bool OnlineRefreshDue(const TOnlineConfig &config, TInstant now);

// Draws the PNG file onto the 468x60 banner image; false when there is no
// file. A file that is not a valid picture raises TError and draws nothing.
//   Opaque and one-transparent-colour pictures are stretched to 468x60
//   without smoothing: banner pixel (x, y) shows picture pixel
//   (x * width / 468, y * height / 60), whole-number division; where that
//   pixel is the transparent colour the banner pixel stays as it was.
//   Pictures with partial transparency are drawn at their own size from
//   (0, 0), cut at 468x60, each channel blended as
//   (a * src + (255 - a) * dst + 255) / 256.
bool DrawBanner(QImage &canvas, const QString &path);

// The drawing half of DrawBanner, for a picture already decoded.
void DrawPngPicture(QImage &canvas, const TPngPicture &picture);
