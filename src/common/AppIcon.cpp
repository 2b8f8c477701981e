/*
 * Paints the program icon at any requested size and loads the find icon from resources. image()
 * draws in a fixed box of 100 units that the painter scales, so shapes are given once for all
 * sizes. icon() collects several of these drawings, while findIcon() uses ready-made pictures.
 */
#include "common/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Resources of a static library are not registered unless asked for.
static void registerIcons() { Q_INIT_RESOURCE(icons); }

namespace AppIcon {

namespace {

// A molar on a rounded tile, in a 100×100 box.
QPainterPath toothPath()
{
    // The outline starts and ends at (30, 22) and runs clockwise, with y growing downwards; the
    // point (50, 62) is the notch between the two roots.
    QPainterPath p;
    p.moveTo(30, 22);
    p.cubicTo(38, 18, 44, 24, 50, 24);
    p.cubicTo(56, 24, 62, 18, 70, 22);
    p.cubicTo(82, 28, 80, 46, 74, 56);
    p.cubicTo(70, 64, 70, 74, 66, 82);
    p.cubicTo(63, 88, 58, 86, 57, 80);
    p.cubicTo(55, 70, 54, 62, 50, 62);
    p.cubicTo(46, 62, 45, 70, 43, 80);
    p.cubicTo(42, 86, 37, 88, 34, 82);
    p.cubicTo(30, 74, 30, 64, 26, 56);
    p.cubicTo(20, 46, 18, 28, 30, 22);
    p.closeSubpath();
    return p;
}

} // namespace

QImage image(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the tile leaves its corners
    // uncovered.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);

    QLinearGradient tile(0, 0, 0, 100);
    tile.setColorAt(0, QColor(0x2a, 0xa8, 0xa3));
    tile.setColorAt(1, QColor(0x15, 0x73, 0x7a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);

    painter.setBrush(QColor(0xfd, 0xfd, 0xf8));
    // Width 0 is Qt's cosmetic pen, one pixel at any scale; 2.5 units would shrink to 0.4 pixels
    // at size 16.
    painter.setPen(QPen(QColor(0x0e, 0x55, 0x5b), size >= 32 ? 2.5 : 0));
    painter.drawPath(toothPath());
    // A small cross on larger sizes: the clinic, not only the tooth.
    if (size >= 48) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2a, 0xa8, 0xa3));
        painter.drawRect(QRectF(46, 32, 8, 20));
        painter.drawRect(QRectF(40, 38, 20, 8));
    }
    return img;
}

QIcon icon()
{
    QIcon i;
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        i.addPixmap(QPixmap::fromImage(image(s)));
    return i;
}

QIcon findIcon()
{
    // The static initialiser registers the resources once, on the first call, before any path
    // below is looked up.
    static const bool registered = (registerIcons(), true);
    Q_UNUSED(registered);
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addFile(QStringLiteral(":/icons/find-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace AppIcon
