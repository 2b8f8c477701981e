#pragma once

#include <QColor>
#include <QSize>
#include <QString>

// Picture files of camera size made without holding the picture: a JPEG of one
// colour is written block by block (a 12000 × 9000 one is under a megabyte and
// takes a moment), so tests and benchmarks can afford photos of 48 megapixels
// and more, and the memory they measure is the reader's, not the maker's.
namespace LargePictures {

// A baseline JPEG (YCbCr 4:2:0, as cameras write them) of size filled with
// colour. With headerOnly, the file ends after the first blocks: what a
// decompression bomb looks like to a reader before it decodes anything.
bool writePlainJpeg(const QString &file, QSize size, const QColor &colour, bool headerOnly = false);

// A PNG whose header claims size in 8-bit RGBA, with one row of data: a bomb
// for formats that cannot scale while decoding.
bool writePngHeader(const QString &file, QSize size);

// The process's peak resident memory in KiB (VmHWM), and setting the peak back
// to what the process holds now; false / -1 where the system does not tell.
bool resetPeakMemory();
qint64 peakMemoryKiB();
qint64 residentMemoryKiB();

} // namespace LargePictures
