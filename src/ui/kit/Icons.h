#pragma once
// The program's pictures, drawn in code so that every icon shares one look: navigation
// icons by image index (the list at the top of seed.sql), the banner buttons, the log-in
// face, the home page and the about box.

#include <QIcon>
#include <QPixmap>

namespace Icons {

// A navigation icon (24 x 24 unless asked otherwise); unknown numbers get a plain document.
QPixmap NavPixmap(int imageIndex, int size = 24);
QIcon NavIcon(int imageIndex);

enum class Glyph { Home, Help, Exit, Expand, Collapse };
// White line art for dark backgrounds (banner) or coloured for light ones.
QPixmap GlyphPixmap(Glyph glyph, int size, const QColor &color = Qt::white);

QPixmap LoginPicture(const QSize &size); // face of the log-in window
QPixmap HomePicture(const QSize &size);  // background of the home shortcuts
QPixmap AboutPicture(const QSize &size);
QPixmap AppLogo(int size); // window icon and picture of the about box

} // namespace Icons
