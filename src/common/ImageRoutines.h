#pragma once

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <functional>

// Stretches source over the whole target with smooth scaling; when frame is
// valid, draws a one-pixel frame of that colour round the target.
void StretchCopyBitmap(QImage &target, const QImage &source, const QColor &frame = QColor());

// Scales a picture file to at most maxWidth wide (narrower pictures keep their
// size), writes it as JPEG to tmpx.jpg in the program folder and returns that
// path; an empty text when the file is missing or not a picture.
QString MakeThumbnail(const QString &imageFile, int maxWidth, const QString &programFolder,
                      QString *error = nullptr);
// The size MakeThumbnail gives a picture of the given size.
QSize ThumbnailSize(const QSize &source, int maxWidth);

// Reading pictures at the size they are needed. A photo from a modern camera
// (48 megapixels and more) does not fit Qt's image allocation limit whole, and
// needs not: formats that can (JPEG) decode straight at the size asked for and
// never hold the whole picture. The allocation limit stays the guard for formats
// that must decode whole (PNG, BMP), and a header claiming more than
// kMaxPicturePixels is refused before anything is decoded, so a decompression
// bomb costs nothing.
constexpr qint64 kMaxPicturePixels = 250'000'000;

// Reads a picture at the size target gives for its size as shown (a camera's
// turn applied), decoding straight at that size where the format allows; shown
// receives that size. A null image and the reason in error when the reader finds
// no picture or the picture is beyond kMaxPicturePixels. A format whose header
// tells no size is read whole, within the allocation limit, and scaled after.
QImage ReadPictureScaled(QImageReader &reader, const std::function<QSize(const QSize &shown)> &target,
                         QString *error = nullptr, QSize *shown = nullptr);
// Fitted into box with its proportions kept, never enlarged.
QImage ReadPictureFitted(QImageReader &reader, const QSize &box, QString *error = nullptr);
QImage ReadPictureFitted(const QByteArray &data, const QSize &box, QString *error = nullptr);
