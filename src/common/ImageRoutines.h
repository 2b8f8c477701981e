#pragma once

#include <QColor>
#include <QImage>
#include <QString>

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
