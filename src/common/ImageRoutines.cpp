/*
 * Reads pictures at a wanted size, draws them onto images and writes JPEG thumbnails.
 * ReadPictureScaled does the reading for the others: it learns the picture's size, asks a callback
 * for the size wanted, and has the reader scale while decoding. ReadPictureFitted and
 * MakeThumbnail differ in the callback they pass.
 */
#include "common/ImageRoutines.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>

void StretchCopyBitmap(QImage &target, const QImage &source, const QColor &frame)
{
    if (target.isNull())
        return;
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target.rect(), source);
    if (frame.isValid()) {
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so
        // without the -1 the right and bottom edges would fall outside the image.
        p.drawRect(target.rect().adjusted(0, 0, -1, -1));
    }
}

QSize ThumbnailSize(const QSize &source, int maxWidth)
{
    // Returning early for a width of 0 also keeps the division below from dividing by zero.
    if (source.width() <= 0 || source.width() < maxWidth || maxWidth <= 0)
        return source;
    // 4000×3000 at most 400 wide gives the ratio 0.75 and so 400×300. The height is truncated and
    // can reach 0 for a very flat picture; MakeThumbnail raises it to 1.
    const double ratio = double(source.height()) / source.width();
    return QSize(maxWidth, int(maxWidth * ratio));
}

QImage ReadPictureScaled(QImageReader &reader, const std::function<QSize(const QSize &)> &target, QString *error,
                         QSize *shown)
{
    reader.setAutoTransform(true);
    const QSize raw = reader.size();
    if (!raw.isValid()) {
        QImage image = reader.read();
        if (image.isNull()) {
            if (error)
                *error = reader.errorString();
            return image;
        }
        if (shown)
            *shown = image.size();
        const QSize size = target(image.size());
        if (size.isEmpty())
            return {};
        return size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Widened before multiplying: 50000 × 50000 is 2,500,000,000, which does not fit in an int.
    if (qint64(raw.width()) * raw.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("图片过大 (%1×%2)").arg(raw.width()).arg(raw.height());
        return {};
    }
    // The reader scales before it turns the picture, so the size it is given is the unturned one.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    // A 4000×3000 photo that needs a quarter turn is shown as 3000×4000. Fitted into 300×300 it
    // becomes 225×300, so the reader is given 300×225 and its turn yields 225×300.
    const QSize oriented = turned ? raw.transposed() : raw;
    if (shown)
        *shown = oriented;
    const QSize size = target(oriented);
    if (size.isEmpty()) {
        if (error)
            *error = QStringLiteral("图片大小不正确 (%1×%2)").arg(raw.width()).arg(raw.height());
        return {};
    }
    if (size != oriented)
        reader.setScaledSize(turned ? size.transposed() : size);
    const QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage ReadPictureFitted(QImageReader &reader, const QSize &box, QString *error)
{
    return ReadPictureScaled(
        reader,
        [box](const QSize &shown) {
            if (shown.width() <= box.width() && shown.height() <= box.height())
                return shown;
            // 10000×5 fitted into 100×100 would get height 0, and an empty size is refused as an
            // error; the minimum of 1 keeps it readable.
            return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        },
        error);
}

QImage ReadPictureFitted(const QByteArray &data, const QSize &box, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The reader does not own the buffer, so the buffer is declared first and outlives it.
    QImageReader reader(&buffer);
    return ReadPictureFitted(reader, box, error);
}

QString MakeThumbnail(const QString &imageFile, int maxWidth, const QString &programFolder, QString *error)
{
    if (imageFile.isEmpty())
        return {};
    QImageReader reader(imageFile);
    const QImage src = ReadPictureScaled(
        reader, [maxWidth](const QSize &shown) { return ThumbnailSize(shown, maxWidth).expandedTo(QSize(1, 1)); }, error);
    if (src.isNull())
        return {};
    // JPEG has no transparency, so the picture is drawn over white and its transparent parts come
    // out white.
    QImage out(src.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    StretchCopyBitmap(out, src);
    // The name is fixed, so each thumbnail replaces the previous one in that folder.
    const QString path = QDir(programFolder).filePath(QStringLiteral("tmpx.jpg"));
    if (!out.save(path, "JPEG", 90)) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return {};
    }
    return path;
}
