/*
 * Draws the program's pictures with QPainter instead of loading image files. Navigation icons and
 * the logo share drawTile, a rounded gradient tile with a gloss, and the square pictures start
 * from blankSquare so painters keep working in logical units at double resolution. Banner glyphs
 * are stroked line art whose pen width follows the size. The log-in and about pictures share
 * paintBrand, which puts the waves, the logo from AppLogo and the title into one band. Each call
 * paints a new pixmap; nothing is cached.
 */
#include "Icons.h"

#include "ScreenLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Icons {

namespace {
struct Tile {
    QChar ch;
    QRgb color;
};

// One character on a coloured tile; the colour tells the subsystem.
constexpr QRgb Business = 0x2f7fd6, Stock = 0x169c86, Analysis = 0xe0782a, Master = 0x3f9a3a, Admin = 0x7a56c2,
               Help = 0x4f6d91;

Tile tileFor(int index)
{
    // Indexed by image index, 26 entries numbered 0 to 25; the position is the key, so inserting
    // an entry shifts every later index.
    static const Tile tiles[] = {
        {u'进', Business}, {u'售', Business}, {u'助', Help},   {u'查', Business}, {u'盘', Business}, {u'表', Analysis},
        {u'本', Stock},    {u'初', Stock},    {u'整', Stock},  {u'款', Analysis}, {u'库', Stock},    {u'利', Analysis},
        {u'类', Master},   {u'商', Master},   {u'牌', Master}, {u'厂', Master},   {u'会', Master},   {u'型', Master},
        {u'员', Admin},    {u'密', Admin},    {u'权', Admin},  {u'参', Admin},    {u'备', Admin},    {u'恢', Admin},
        {u'清', Admin},    {u'挂', Business},
    };
    // Negative or too large indexes get the fallback tile below instead of reading past the array.
    if (index >= 0 && index < int(sizeof tiles / sizeof tiles[0]))
        return tiles[index];
    return {u'单', 0x6b7a8f};
}

QFont glyphFont(int pixelSize, bool bold = true)
{
    QFont f = ScreenFont();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawTile(QPainter &p, const QRectF &r, QColor base)
{
    // Vertical gradient: the top is 35 percent lighter and the bottom 10 percent darker than the
    // base; the border is darker still.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base.darker(110));
    p.setPen(QPen(base.darker(140), 1));
    p.setBrush(g);
    // The corner radius scales with the tile: 5.28 for a 24 pixel tile, 10.56 for a 48 pixel one.
    const qreal radius = r.width() * 0.22;
    // Insetting by half a pixel puts the 1 pixel border on pixel centres, so antialiasing does not
    // smear it over two rows.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    // A soft gloss on the upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    // The gloss keeps a 2 pixel margin at top and sides and stops at the middle: a 24 pixel tile
    // gets a 20 by 10 rectangle at (2, 2).
    QRectF gloss = r.adjusted(2, 2, -2, -r.height() / 2);
    p.drawRoundedRect(gloss, radius * 0.8, radius * 0.8);
}
// A transparent square drawn at twice the resolution, sharp on high-density screens.
QPixmap blankSquare(int size)
{
    const qreal dpr = 2.0;
    // A size of 24 gives a 48 by 48 pixel buffer; with the ratio set, painting still uses
    // coordinates 0 to 24.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QPixmap NavPixmap(int imageIndex, int size)
{
    QPixmap pm = blankSquare(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Tile t = tileFor(imageIndex);
    const QRectF r(0, 0, size, size);
    drawTile(p, r, QColor(t.color));
    // The character is 62 percent of the tile, rounded: 15 pixels on a 24 tile, 30 on a 48 tile.
    p.setFont(glyphFont(qRound(size * 0.62)));
    // A faint dark copy shifted down and right is drawn first, so the white character on top looks
    // raised.
    p.setPen(QColor(0, 0, 0, 60));
    p.drawText(r.translated(0.6, 0.8), Qt::AlignCenter, QString(t.ch));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QString(t.ch));
    return pm;
}

QIcon NavIcon(int imageIndex)
{
    QIcon icon;
    // QIcon picks whichever of the two sizes is closer to the one asked for.
    icon.addPixmap(NavPixmap(imageIndex, 24));
    icon.addPixmap(NavPixmap(imageIndex, 48));
    return icon;
}

QPixmap GlyphPixmap(Glyph glyph, int size, const QColor &color)
{
    QPixmap pm = blankSquare(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The stroke thickens with size but never drops below 1.5: a 24 pixel glyph gets 2, a 12 pixel
    // one 1.5.
    QPen pen(color, qMax(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Home: {
        QPainterPath roof;
        roof.moveTo(s * 0.12, s * 0.50);
        roof.lineTo(s * 0.50, s * 0.16);
        roof.lineTo(s * 0.88, s * 0.50);
        p.drawPath(roof);
        p.drawRect(QRectF(s * 0.24, s * 0.46, s * 0.52, s * 0.40));
        p.setBrush(color);
        p.drawRect(QRectF(s * 0.43, s * 0.62, s * 0.14, s * 0.24));
        break;
    }
    case Glyph::Help: {
        p.drawEllipse(QRectF(s * 0.10, s * 0.10, s * 0.80, s * 0.80));
        QFont f = glyphFont(qRound(s * 0.58));
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s * 1.02), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Glyph::Exit: {
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: starting at
        // 120 and sweeping 300 ends at 60, leaving a gap at the top where the line enters.
        p.drawArc(QRectF(s * 0.16, s * 0.18, s * 0.68, s * 0.68), 120 * 16, 300 * 16);
        p.drawLine(QPointF(s * 0.5, s * 0.10), QPointF(s * 0.5, s * 0.50));
        break;
    }
    case Glyph::Expand:
    case Glyph::Collapse: {
        QPainterPath chevron;
        const bool right = glyph == Glyph::Expand;
        // Expand has its tip at 0.65 of the width and points right; Collapse mirrors it to point
        // left.
        const qreal x0 = right ? s * 0.35 : s * 0.65, x1 = right ? s * 0.65 : s * 0.35;
        chevron.moveTo(x0, s * 0.22);
        chevron.lineTo(x1, s * 0.5);
        chevron.lineTo(x0, s * 0.78);
        p.drawPath(chevron);
        break;
    }
    }
    // A glyph value the switch does not handle comes back as the blank pixmap.
    return pm;
}

QPixmap AppLogo(int size)
{
    QPixmap pm = blankSquare(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size, size);
    drawTile(p, r, QColor(0x1f6fc5));
    // A shopping bag: the shop's mark.
    const qreal s = size;
    p.setPen(QPen(Qt::white, qMax(1.2, s / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(s * 0.24, s * 0.36, s * 0.52, s * 0.46), s * 0.05, s * 0.05);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.36, s * 0.18, s * 0.28, s * 0.34), 0, 180 * 16);
    p.setFont(glyphFont(qRound(s * 0.26)));
    p.drawText(QRectF(s * 0.24, s * 0.40, s * 0.52, s * 0.42), Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}

static void paintWaves(QPainter &p, const QRectF &r, const QColor &c1, const QColor &c2)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, c1);
    g.setColorAt(1, c2);
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Crests start at 55, 67 and 79 percent of the height, and each shape is filled to the
        // bottom, so lower bands lie under more layers and look lighter.
        const qreal y = r.top() + r.height() * (0.55 + i * 0.12);
        wave.moveTo(r.left(), y);
        wave.cubicTo(r.left() + r.width() * 0.3, y - r.height() * 0.18, r.left() + r.width() * 0.6,
                     y + r.height() * 0.16, r.right(), y - r.height() * 0.05);
        wave.lineTo(r.bottomRight());
        wave.lineTo(r.bottomLeft());
        wave.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 22 + i * 8));
        p.drawPath(wave);
    }
}

// The program's mark and name on the blue waves; `band` is the strip they sit in.
static void paintBrand(QPainter &p, const QRectF &r, const QRectF &band, int logo, int titleSize)
{
    paintWaves(p, r, QColor(0x1a5fb4), QColor(0x3c9be0));
    p.drawPixmap(QPointF(band.left(), band.center().y() - logo / 2.0), AppLogo(logo));
    p.setPen(Qt::white);
    p.setFont(glyphFont(titleSize));
    p.drawText(band.adjusted(logo + 14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tesmira进销存管理系统"));
}

QPixmap LoginPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    // Band 28 pixels in from each side and 60 high, logo 56 pixels, title 24 pixels.
    paintBrand(p, r, QRectF(28, 22, r.width() - 56, 60), 56, 24);
    p.setFont(glyphFont(14, false));
    p.setPen(QColor(230, 240, 255));
    // x 98 is the 28 pixel margin plus the 56 pixel logo plus the 14 pixel gap, so this line
    // starts under the title.
    p.drawText(QRectF(98, 76, 420, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("商贸零售版  V9.1.2"));
    p.setPen(QPen(QColor(0x134a8c), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    return pm;
}

QPixmap HomePicture(const QSize &size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    QPainterPath frame;
    frame.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // The clip keeps the gradient and the 46 pixel header inside the rounded corners.
    p.setClipPath(frame);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xf4f9ff));
    g.setColorAt(1, QColor(0xdcebfa));
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f7fd6));
    p.drawRect(QRectF(0, 0, r.width(), 46));
    // Clipping is turned off before stroking the frame; otherwise half of the 1 pixel line would
    // be cut away.
    p.setClipping(false);
    p.setPen(QPen(QColor(0x9cc0e6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setPen(Qt::white);
    p.setFont(glyphFont(17));
    p.drawText(QRectF(20, 0, r.width() - 40, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("常用功能"));
    // A rule between the two rows of shortcuts.
    p.setPen(QPen(QColor(0xa9c6e8), 3, Qt::SolidLine, Qt::RoundCap));
    const qreal y = r.height() * 0.5 + 10;
    p.drawLine(QPointF(40, y), QPointF(r.width() - 40, y));
    return pm;
}

QPixmap AboutPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    // The logo leaves 12 pixels above and below but never exceeds 72: height 80 gives 56, height
    // 120 gives 72.
    paintBrand(p, r, r.adjusted(20, 0, -20, 0), qMin(size.height() - 24, 72), 22);
    return pm;
}

} // namespace Icons
