/*
 * Keeps the file bytes as given beside the image decoded from them; showScaled() draws from that
 * image after a new picture, a new empty text or a resize. setImageData() only shows, while the
 * change functions also emit imageEdited, once the box already holds the new bytes.
 */
#include "framework/PictureBox.h"

#include <QBuffer>

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("DBImageEx1"));
    setAccessibleName(QStringLiteral("相片"));
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 140);
    setStyleSheet(QStringLiteral("PictureBox { background: #ffffff; color: #888; }"));
    setText(kEmptyText);
}

void PictureBox::setImageData(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    showScaled();
}

void PictureBox::setEmptyText(const QString &text)
{
    m_emptyText = text;
    showScaled();
}

void PictureBox::changeImageData(const QByteArray &bytes)
{
    setImageData(bytes);
    emit imageEdited(m_bytes);
}

void PictureBox::changeImage(const QImage &image, const char *format)
{
    // A null image clears the box and is announced as empty bytes.
    if (image.isNull()) {
        changeImageData({});
        return;
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The -1 leaves the quality to Qt for formats other than JPEG.
    image.save(&buf, format, qstrcmp(format, "JPEG") == 0 ? 90 : -1);
    changeImageData(bytes);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showScaled();
}

void PictureBox::showScaled()
{
    if (m_image.isNull()) {
        setPixmap(QPixmap());
        // Bytes that cannot be decoded are kept, and the text tells them from an empty box.
        setText(m_bytes.isEmpty() ? m_emptyText : QStringLiteral("(无法显示的图片)"));
        return;
    }
    const QSize room = contentsRect().size() - QSize(4, 4);
    QImage shown = m_image;
    // Pictures are only shrunk, and from the full image, so repeated resizing does not blur them.
    if (shown.width() > room.width() || shown.height() > room.height())
        shown = shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}
