#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>

// A picture field on screen (DBImageEx1 of old): shows the stored picture
// scaled to the box, or "请上传图片" when there is none.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    static inline const QString kEmptyText = QStringLiteral("请上传图片");

    explicit PictureBox(QWidget *parent = nullptr);

    // Shows a stored picture (file bytes: JPEG, PNG, BMP...); empty bytes clear the box.
    void setImageData(const QByteArray &bytes);
    QByteArray imageData() const { return m_bytes; }
    QImage image() const { return m_image; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // What the box says while it holds no picture (default kEmptyText).
    void setEmptyText(const QString &text);

    // Changes made by the user's commands: shown and announced.
    void changeImageData(const QByteArray &bytes);
    // Stores an image as JPEG (photographs) or PNG (pasted screenshots keep their sharpness).
    void changeImage(const QImage &image, const char *format = "JPEG");

signals:
    void imageEdited(const QByteArray &bytes);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    QByteArray m_bytes;
    QImage m_image;
    QString m_emptyText = kEmptyText;
};
