#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

// The pictures built into the program. Each comes in two densities; the
// pixmaps are made at the screens' density and keep their device-independent
// size (a coin covers 24x24 at 100 % and at 200 %).

// The main window's image list: coin pictures of 24x24, picture i for
// catalogue row i, one for each of CurrencyRowCount() rows.
QList<QPixmap> CoinPictures();

QPixmap BannerFramePicture(); // 476x68 bevelled frame
QPixmap AboutLogoPicture();   // 48x48, the about window's logo
QIcon LogoMarkIcon();         // 40x32, the about button's glyph
QIcon ProgramIcon();          // 16, 24, 32 and 48 pixels

// The 468x60 blue "Banner" field: as the one-pixel-per-point canvas that
// banners are drawn onto, and as shown on dense screens while none is. On
// screens of ordinary density the canvas itself is what is shown, and the
// pixmap is null.
QImage BannerPlaceholderPicture();
QPixmap BannerPlaceholderPixmap();
