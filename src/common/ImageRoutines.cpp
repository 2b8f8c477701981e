#include "common/ImageRoutines.h"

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
        p.drawRect(target.rect().adjusted(0, 0, -1, -1));
    }
}

QSize ThumbnailSize(const QSize &source, int maxWidth)
{
    if (source.width() <= 0 || source.width() < maxWidth || maxWidth <= 0)
        return source;
    const double ratio = double(source.height()) / source.width();
    return QSize(maxWidth, int(maxWidth * ratio));
}

QString MakeThumbnail(const QString &imageFile, int maxWidth, const QString &programFolder, QString *error)
{
    if (imageFile.isEmpty())
        return {};
    QImageReader reader(imageFile);
    reader.setAutoTransform(true);
    const QImage src = reader.read();
    if (src.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    QImage out(ThumbnailSize(src.size(), maxWidth), QImage::Format_RGB32);
    out.fill(Qt::white);
    StretchCopyBitmap(out, src);
    const QString path = QDir(programFolder).filePath(QStringLiteral("tmpx.jpg"));
    if (!out.save(path, "JPEG", 90)) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return {};
    }
    return path;
}
