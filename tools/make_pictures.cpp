// Draws the pictures that are built into the program and writes them into
// resources/, each twice: for ordinary screens, and at twice the pixels for
// screens at 200 % under Qt's "@2x" name (coin_eur.png, coin_eur@2x.png).
// Every drawing is made in the picture's own pixels and scaled while it is
// drawn, so the dense picture is drawn, not enlarged. The program icon comes
// in three more sizes for the desktop's icon theme. Run it again after
// changing a drawing:
//
//   cmake -S . -B build -DVALLUMO_BUILD_TOOLS=ON
//   cmake --build build --target make_pictures
//   QT_QPA_PLATFORM=offscreen build/tools/make_pictures resources
//
// The drawings use the DejaVu Sans faces (Debian's fonts-dejavu-core).

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

QImage Transparent(int width, int height, int scale)
{
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The same pixels with a colour table, for an opaque picture of at most 256
// colours; any other picture is returned as it is. The program reads the
// large pictures at every start, and a palette picture is a third of the
// bytes to inflate and unfilter of a true-colour one.
QImage WithPalette(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    indexed.setColorCount(256);
    QList<QRgb> table;
    QHash<QRgb, int> index;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            auto found = index.constFind(in[x]);
            if (found == index.cend()) {
                if (table.size() == 256)
                    return picture;
                found = index.insert(in[x], int(table.size()));
                table.append(in[x]);
            }
            out[x] = uchar(*found);
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

// Starts drawing in the picture's own pixels on an image `scale` times as
// large.
void Begin(QPainter &painter, int scale)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
}

// A gold coin filling a square of `size` pixels less `margin` on each side:
// a darker rim, a lit face and a fine inner ring. `sign` is drawn in white
// with a soft brown shadow so that it reads on the gold.
QImage Coin(int size, qreal margin, const QString &sign, int scale)
{
    QImage image = Transparent(size, size, scale);
    QPainter painter(&image);
    Begin(painter, scale);

    const QRectF outer(margin, margin, size - 2 * margin, size - 2 * margin);
    const QPointF centre = outer.center();
    const qreal radius = outer.width() / 2;

    // Rim: dark at the bottom right, light at the top left.
    QLinearGradient rim(outer.topLeft(), outer.bottomRight());
    rim.setColorAt(0.0, QColor(250, 214, 92));
    rim.setColorAt(1.0, QColor(150, 96, 12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim);
    painter.drawEllipse(outer);

    // Face: lit from the top left.
    const qreal rimWidth = qMax<qreal>(1.5, radius * 0.16);
    const QRectF face = outer.adjusted(rimWidth, rimWidth, -rimWidth, -rimWidth);
    QRadialGradient light(centre - QPointF(radius * 0.35, radius * 0.4), radius * 1.25);
    light.setColorAt(0.0, QColor(255, 236, 140));
    light.setColorAt(0.55, QColor(236, 180, 36));
    light.setColorAt(1.0, QColor(196, 132, 16));
    painter.setBrush(light);
    painter.drawEllipse(face);

    // A fine embossed ring inside the rim; at the smallest size it would
    // only crowd the sign.
    painter.setBrush(Qt::NoBrush);
    const bool small = size < 24;
    if (!small) {
        const QRectF ring = face.adjusted(1.2, 1.2, -1.2, -1.2);
        painter.setPen(QPen(QColor(255, 240, 170, 150), 0.8));
        painter.drawEllipse(ring.translated(0.5, 0.5));
        painter.setPen(QPen(QColor(160, 100, 10, 150), 0.8));
        painter.drawEllipse(ring);
    }

    // Outline, so the coin keeps its edge on a light background.
    painter.setPen(QPen(QColor(128, 80, 8, 230), 1.0));
    painter.drawEllipse(outer.adjusted(0.5, 0.5, -0.5, -0.5));

    if (!sign.isEmpty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(qRound(face.height() * 0.82));
        font.setHintingPreference(QFont::PreferNoHinting);
        QPainterPath glyph;
        glyph.addText(0, 0, font, sign);
        const QRectF bounds = glyph.boundingRect();
        const qreal share = small ? 0.8 : 0.66;
        const qreal scale = qMin(face.width() * share * 0.88 / bounds.width(),
                                 face.height() * share / bounds.height());
        QTransform place;
        place.translate(centre.x(), centre.y());
        place.scale(scale, scale);
        place.translate(-bounds.center().x(), -bounds.center().y());
        const QPainterPath shape = place.map(glyph);
        const qreal shadow = qMax<qreal>(0.6, size / 32.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(120, 70, 0, 170));
        painter.drawPath(shape.translated(shadow, shadow));
        painter.setBrush(Qt::white);
        painter.drawPath(shape);
    }
    painter.end();
    return image;
}

// The frame behind the banner: a raised grey edge round a sunken well, in
// the grey steps of the 16-colour palette, with the white field inside.
QImage BannerFrame(int scale)
{
    QImage image(476 * scale, 68 * scale, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    painter.scale(scale, scale);

    struct TRing
    {
        QColor TopLeft;
        QColor BottomRight;
    };
    const TRing rings[] = {
        {QColor(255, 255, 255), QColor(128, 128, 128)},
        {QColor(192, 192, 192), QColor(192, 192, 192)},
        {QColor(128, 128, 128), QColor(255, 255, 255)},
        {QColor(0, 0, 0), QColor(192, 192, 192)},
    };
    // Each edge one picture pixel wide: filled rectangles scale with the
    // painter, where one-pixel lines would stay thin.
    for (int i = 0; i < 4; ++i) {
        const int left = i, top = i, right = 475 - i, bottom = 67 - i;
        painter.fillRect(left, top, right - left, 1, rings[i].TopLeft);
        painter.fillRect(left, top, 1, bottom - top, rings[i].TopLeft);
        painter.fillRect(left, bottom, right - left + 1, 1, rings[i].BottomRight);
        painter.fillRect(right, top, 1, bottom - top + 1, rings[i].BottomRight);
    }
    painter.fillRect(4, 4, 468, 60, Qt::white);
    painter.end();
    return WithPalette(image);
}

// The banner's stand-in: the blue field with the word Banner in thin white
// letters, centred.
QImage BannerPlaceholder(int scale)
{
    QImage image(468 * scale, 60 * scale, QImage::Format_RGB32);
    image.fill(QColor(9, 63, 185));
    QPainter painter(&image);
    Begin(painter, scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleName(QStringLiteral("ExtraLight"));
    font.setWeight(QFont::ExtraLight);
    font.setPixelSize(30);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 468, 60), Qt::AlignCenter, QStringLiteral("Banner"));
    painter.end();
    return WithPalette(image);
}

// The maker's mark: a slanted H of two blue bars and a bridge, with an orange
// dot at its top right, scaled into `area`.
void DrawMark(QPainter &painter, const QRectF &area)
{
    // Drawn on a 40x32 grid.
    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / 40.0, area.height() / 32.0);
    painter.setPen(Qt::NoPen);

    // A parallelogram leaning right by 1/4 of its height.
    const auto slanted = [](qreal left, qreal top, qreal width, qreal bottom) {
        const qreal lean = (bottom - top) / 4;
        QPainterPath path;
        path.moveTo(left + lean, top);
        path.lineTo(left + lean + width, top);
        path.lineTo(left + width, bottom);
        path.lineTo(left, bottom);
        path.closeSubpath();
        return path;
    };
    QPainterPath letter = slanted(1, 3, 7.5, 30);
    letter = letter.united(slanted(17, 3, 7.5, 30));
    // The bridge follows the slant of the bars at its height.
    letter = letter.united(slanted(8, 14, 14, 19));
    QLinearGradient shade(0, 3, 0, 30);
    shade.setColorAt(0, QColor(70, 136, 236));
    shade.setColorAt(1, QColor(14, 48, 150));
    painter.setBrush(shade);
    painter.drawPath(letter.simplified());

    QRadialGradient dot(QPointF(33.3, 6.3), 5.5);
    dot.setColorAt(0, QColor(255, 204, 92));
    dot.setColorAt(1, QColor(232, 112, 20));
    painter.setBrush(dot);
    painter.drawEllipse(QPointF(34.5, 7.5), 4.2, 4.2);
    painter.restore();
}

QImage LogoMark(int scale)
{
    QImage image = Transparent(40, 32, scale);
    QPainter painter(&image);
    Begin(painter, scale);
    DrawMark(painter, QRectF(0, 0, 40, 32));
    painter.end();
    return image;
}

// The about window's logo: the mark on a soft rounded tile, on white.
QImage Logo(int scale)
{
    QImage image(48 * scale, 48 * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Begin(painter, scale);
    QLinearGradient tile(0, 0, 0, 48);
    tile.setColorAt(0, QColor(240, 245, 253));
    tile.setColorAt(1, QColor(214, 226, 246));
    painter.setBrush(tile);
    painter.setPen(QPen(QColor(170, 190, 225), 1));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 8, 8);
    DrawMark(painter, QRectF(5, 8, 40, 32));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

// Writes the picture under its name, the "@2x" one under the name with
// "@2x" before the extension.
bool Save(const QImage &image, const QString &folder, const QString &name, int scale = 1)
{
    QString file = name;
    if (scale != 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
    const QString path = QDir(folder).filePath(file);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("coins")))) {
        std::fprintf(stderr, "cannot create %s/coins\n", qPrintable(folder));
        return 1;
    }

    bool ok = true;
    const struct
    {
        const char *Name;
        QString Sign;
    } coins[] = {
        {"coins/coin_eur.png", QStringLiteral("\u20ac")},
        {"coins/coin_usd.png", QStringLiteral("$")},
        {"coins/coin_jpy.png", QStringLiteral("\u00a5")},
        {"coins/coin_gbp.png", QStringLiteral("\u00a3")},
        {"coins/coin_plain.png", QString()},
        // For every currency without a coin of its own: the generic
        // currency sign.
        {"coins/coin_neutral.png", QStringLiteral("\u00a4")},
    };
    for (int scale : {1, 2}) {
        for (const auto &coin : coins)
            ok &=
                Save(Coin(24, 1, coin.Sign, scale), folder, QString::fromLatin1(coin.Name), scale);
        for (int size : {16, 24, 32, 48})
            ok &= Save(Coin(size, size / 24.0, QStringLiteral("\u20ac"), scale), folder,
                       QStringLiteral("icon_%1.png").arg(size), scale);
        ok &= Save(BannerFrame(scale), folder, QStringLiteral("banner_frame.png"), scale);
        ok &=
            Save(BannerPlaceholder(scale), folder, QStringLiteral("banner_placeholder.png"), scale);
        ok &= Save(LogoMark(scale), folder, QStringLiteral("logo_mark.png"), scale);
        ok &= Save(Logo(scale), folder, QStringLiteral("logo.png"), scale);
    }
    // For software centres and large launchers: the icon theme's bigger sizes.
    for (int size : {64, 128, 256})
        ok &= Save(Coin(size, size / 24.0, QStringLiteral("\u20ac"), 1), folder,
                   QStringLiteral("icon_%1.png").arg(size));
    return ok ? 0 : 1;
}
