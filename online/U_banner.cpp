/*
 * Keeps one banner picture on disk and paints it onto a canvas. A refresh fetches a counter, picks
 * a number up to it and fetches the picture of that number, each body passing its check before it
 * is used. Painting is separate: it reads whatever file stands at the given path, decodes it and
 * either stretches or blends it, depending on its transparency.
 */
#include "online/U_banner.h"

#include "core/Edition.h"
#include "core/U_DataFiles.h"
#include "core/U_Errors.h"
#include "core/U_Integer.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "online/U_PngReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <chrono>
#include <random>

namespace {

constexpr int BannerWidth = 468;
constexpr int BannerHeight = 60;

// Nearest-pixel scaling to the full 468 by 60 area. The divisor is the area's size, not the
// canvas's, so a smaller canvas shows the top left part instead of a shrunken picture. With a
// source 936 wide, column 1 reads source pixel 2, byte offset 8.
void DrawStretched(QImage &canvas, const TPngPicture &picture)
{
    const QImage &source = picture.Pixels;
    const int width = qMin(canvas.width(), BannerWidth);
    const int height = qMin(canvas.height(), BannerHeight);
    // Where each banner column reads in a source row, worked out once for
    // all rows.
    std::array<qint64, BannerWidth> column;
    for (int x = 0; x < width; ++x)
        column[size_t(x)] = 4 * (qint64(x) * source.width() / BannerWidth);
    for (int y = 0; y < height; ++y) {
        const int sy = int(qint64(y) * source.height() / BannerHeight);
        const uchar *row = source.constScanLine(sy);
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uchar *p = row + column[size_t(x)];
            // Alpha is 0 or 255 for the kinds drawn here, so a transparent pixel just leaves the
            // canvas as it was.
            if (p[3] != 0)
                out[x] = qRgb(p[0], p[1], p[2]);
        }
    }
}

// Adding 255 before dividing by 256 keeps both ends exact: alpha 255 with source 255 gives 65280 /
// 256 = 255, and alpha 0 over 200 gives 51255 / 256 = 200.
int Blend(int alpha, int source, int destination)
{
    return (alpha * source + (255 - alpha) * destination + 255) / 256;
}

// Draws pixel for pixel from the top left corner without scaling; the smallest of canvas, area and
// picture sets the limits, so a small picture leaves the rest untouched.
void DrawBlended(QImage &canvas, const TPngPicture &picture)
{
    const QImage &source = picture.Pixels;
    const int width = qMin(qMin(canvas.width(), BannerWidth), source.width());
    const int height = qMin(qMin(canvas.height(), BannerHeight), source.height());
    for (int y = 0; y < height; ++y) {
        const uchar *p = source.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = 0; x < width; ++x, p += 4) {
            const QRgb under = out[x];
            const int a = p[3];
            out[x] = qRgb(Blend(a, p[0], qRed(under)), Blend(a, p[1], qGreen(under)),
                          Blend(a, p[2], qBlue(under)));
        }
    }
}

} // namespace

QString BannerBaseUrl(const QString &serverUrl)
{
    // The closing slash matters: file names are appended directly.
    return serverUrl + QStringLiteral("/banner/banners/");
}

TBodyKind CounterBody()
{
    // A captive network's page is a failed download, not a counter that is
    // no number.
    return {CounterMaxSize, [](QByteArray &body, TBodyEnd) {
                return IsMarkup(body) ? QStringLiteral("markup, not a counter") : QString();
            }};
}

TBodyKind BannerPictureBody()
{
    // Only a picture that can be drawn may replace the banner: anything else
    // would raise the reader's error at every start until the next fetch.
    return {BannerPictureMaxSize, [](QByteArray &body, TBodyEnd) {
                try {
                    // Decoded only as a test; the body stays as it came, and an empty text accepts
                    // it.
                    ReadPng(body);
                    return QString();
                } catch (const TError &error) {
                    return QStringLiteral("not a picture: ") + error.Message();
                } catch (const std::bad_alloc &) {
                    return QStringLiteral("not a picture: out of memory");
                }
            }};
}

int BannerCount(const QByteArray &counterFile)
{
    const std::optional<QString> first = FirstLine(counterFile);
    if (!first)
        return 1;
    const int count = StrToInt(*first);
    // A count of 0 or less becomes 1, so the picker gets a valid upper bound.
    return count < 1 ? 1 : count;
}

int PickBannerNumber(int count)
{
    const auto seed = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed));
    std::uniform_int_distribution<int> pick(1, count < 1 ? 1 : count);
    return pick(generator);
}

bool DownloadBanner(const QString &baseUrl, const QString &target, TRefreshSession &session,
                    const TBannerPicker &pick)
{
    const std::optional<QByteArray> counter =
        session.Fetch(baseUrl + QStringLiteral("count.txt"), CounterBody());
    if (!counter)
        return false;
    const int number = pick(BannerCount(*counter));
    const std::optional<QByteArray> picture = session.Fetch(
        baseUrl + QString::number(number) + QStringLiteral(".png"), BannerPictureBody());
    if (picture)
        session.Keep(TDataKind::Banner, target, *picture);
    // True also when the picture's fetch or write failed but an earlier file is still there.
    return QFileInfo::exists(target);
}

void RefreshBanner(const TOnlineConfig &config, TInstant now, TRefreshSession &session)
{
    const TDataFile &file = config.Paths.Banner;
    // The folder comes last, so none is made when no download is due.
    if (BannerNeedsUpdate(file.Read, now) && MayReplaceFile(file.Write)
        && session.MakeWriteFolder(file))
        DownloadBanner(BannerBaseUrl(config.ServerUrl), file.Write, session);
}

bool DrawBanner(QImage &canvas, const QString &path)
{
    if (!IsRegularFile(path))
        return false;
    DrawPngPicture(canvas,
                   ReadPng(ReadRegularFile(path, PngMaxFileSize, Edition().PictureFileTooLarge)));
    return true;
}

void DrawPngPicture(QImage &canvas, const TPngPicture &picture)
{
    // The drawing loops write whole QRgb values into the scan lines, which needs 32-bit pixels.
    if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32)
        canvas.convertTo(QImage::Format_RGB32);
    if (picture.Kind == TPngTransparency::Partial)
        DrawBlended(canvas, picture);
    else
        DrawStretched(canvas, picture);
}
