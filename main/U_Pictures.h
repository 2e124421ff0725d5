#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

// The pictures built into the program.

// The main window's image list: 36 coin pictures of 24x24, picture i for
// catalogue row i.
QList<QPixmap> CoinPictures();

QPixmap BannerFramePicture();       // 476x68 bevelled frame
QImage BannerPlaceholderPicture();  // 468x60 blue "Banner" field
QPixmap LogoMarkPicture();          // 40x32, the about button's glyph
QPixmap AboutLogoPicture();         // 48x48, the about window's logo
QIcon ProgramIcon();                // 16, 24, 32 and 48 pixels
