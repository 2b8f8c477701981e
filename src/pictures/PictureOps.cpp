/*
 * Stateless helpers for turning, cropping, scaling and encoding pictures. Input that cannot be
 * used gives a null image, an invalid size or empty data rather than an error, so callers test the
 * result; fitZoom falls back to 1.0 instead.
 */
#include "pictures/PictureOps.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <cmath>

namespace PictureOps {

QImage rotateRight(const QImage &image)
{
    return image.isNull() ? image : image.transformed(QTransform().rotate(90));
}

QImage rotateLeft(const QImage &image)
{
    return image.isNull() ? image : image.transformed(QTransform().rotate(-90));
}

QImage crop(const QImage &image, const QRect &area)
{
    // Normalizing lets the area be given from any corner, even with negative width or height.
    const QRect r = area.normalized().intersected(image.rect());
    if (r.isEmpty())
        return {};
    return image.copy(r);
}

QSize resizedSize(const QSize &source, int width)
{
    if (width < 1 || source.width() < 1 || source.height() < 1)
        return {};
    // Whole-number arithmetic: W × (height ÷ width), truncated, without rounding error.
    const qint64 height = qint64(width) * source.height() / source.width();
    // A very flat picture can truncate to nothing: 3000 × 2 at width 1000 gives height 0.
    if (height < 1 || height > 100000)
        return {};
    return QSize(width, int(height));
}

QImage resizeToWidth(const QImage &image, int width)
{
    const QSize size = resizedSize(image.size(), width);
    if (!size.isValid())
        return {};
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double fitZoom(const QSize &image, const QSize &viewport)
{
    if (image.isEmpty() || viewport.isEmpty())
        return 1.0;
    // The tighter side decides: 1600 × 1200 in 800 × 600 gives 0.5, in 800 × 300 only 0.25.
    return std::min(double(viewport.width()) / image.width(), double(viewport.height()) / image.height());
}

QByteArray toJpeg(const QImage &image, int quality)
{
    QByteArray out;
    if (image.isNull())
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", quality);
    return out;
}

QImage fromData(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file's metadata, so the pixels come out upright.
    reader.setAutoTransform(true);
    return reader.read();
}

QString sizeTitle(const QSize &size)
{
    return QStringLiteral("图像调整 大小:%1 X %2").arg(size.width()).arg(size.height());
}

QString jpegFileName(const QString &chosen)
{
    if (chosen.isEmpty() || chosen.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".jpg");
}

} // namespace PictureOps
