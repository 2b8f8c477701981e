#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The picture adjustments of the large-picture windows, as plain functions on
// QImage so they are used and tested without a window.
namespace PictureOps {

// 90° clockwise ("右转") and anticlockwise ("左转"); exact, so four turns give
// the picture back.
QImage rotateRight(const QImage &image);
QImage rotateLeft(const QImage &image);

// The part of the picture inside area (picture pixels), clipped to the picture;
// a null image when nothing of it lies on the picture.
QImage crop(const QImage &image, const QRect &area);

// Size for a new width with the height-to-width ratio kept, the height
// truncated to whole pixels. An invalid size when the width or the result is
// not at least one pixel.
QSize resizedSize(const QSize &source, int width);
// Scales to resizedSize with smooth (half-tone) stretching; a null image when
// that size is invalid.
QImage resizeToWidth(const QImage &image, int width);

// Zoom factor that shows the whole picture inside a viewport.
double fitZoom(const QSize &image, const QSize &viewport);

// JPEG encoding and decoding of the picture data the callers hand over.
QByteArray toJpeg(const QImage &image, int quality = 90);
QImage fromData(const QByteArray &data);

// "图像调整 大小:1024 X 768"
QString sizeTitle(const QSize &size);

// The file name a save writes: ".jpg" appended unless the name already ends so.
QString jpegFileName(const QString &chosen);

} // namespace PictureOps
