/*
 * Builds JPEG and PNG files by hand and reads the process's memory figures from /proc.
 * writePlainJpeg() collects the header segments in a buffer, then sends the Huffman codes of the
 * picture through a BitWriter, which empties itself to the file at about 1 MiB, so memory does not
 * grow with the picture. Only the first group of blocks carries the colour; later ones say "no
 * change". writePngHeader() needs just one row and assembles its file in memory.
 */
#include "support/LargePictures.h"

#include <QFile>
#include <QtEndian>
#include <array>

namespace LargePictures {

namespace {

// Bits into bytes, with the 0 stuffed after every 0xFF that entropy-coded data needs.
class BitWriter {
public:
    explicit BitWriter(QFile &file) : m_file(file) {}

    void put(quint32 bits, int count)
    {
        // Only the low m_count bits of m_acc are still to be written; older ones drift out at the
        // top. With 3 bits waiting, 7 more make 10: one byte goes out and 2 bits stay.
        m_acc = (m_acc << count) | (bits & ((1u << count) - 1));
        m_count += count;
        while (m_count >= 8) {
            const char byte = char((m_acc >> (m_count - 8)) & 0xFF);
            m_out.append(byte);
            if (byte == char(0xFF))
                m_out.append('\0');
            m_count -= 8;
        }
        if (m_out.size() > (1 << 20))
            drain();
    }
    void finish()
    {
        // With 3 bits left over, five ones complete the byte; with none left, nothing is added.
        if (m_count > 0)
            put((1u << (8 - m_count)) - 1, 8 - m_count); // padded with ones
        drain();
    }
    bool ok() const { return m_ok; }

private:
    void drain()
    {
        // After one failed write m_ok stays false and no further write is tried.
        m_ok = m_ok && m_file.write(m_out) == m_out.size();
        m_out.clear();
    }

    QFile &m_file;
    QByteArray m_out;
    quint64 m_acc = 0;
    int m_count = 0;
    bool m_ok = true;
};

// The length counts its own two bytes but not the marker, so a body of 65 bytes is announced as
// 67. A body can have at most 65533 bytes.
void segment(QByteArray &out, quint8 marker, const QByteArray &body)
{
    out.append(char(0xFF));
    out.append(char(marker));
    const quint16 length = quint16(body.size() + 2);
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(body);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The usual luminance DC table: categories 0 to 11.
constexpr std::array<int, 16> kDcBits{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
struct Code {
    quint32 bits = 0;
    int length = 0;
};

// Codes of one length count upwards, and a step to the next length appends a 0. Category 0 gets
// 00, categories 1 to 5 get 010 to 110, category 6 gets 1110, and so on to nine bits for 11. The
// index is the category because the file's table lists its symbols as 0 to 11 in order.
std::array<Code, 12> dcCodes()
{
    std::array<Code, 12> codes{};
    quint32 code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < kDcBits[size_t(length - 1)]; ++i)
            codes[size_t(symbol++)] = {code++, length};
        code <<= 1;
    }
    return codes;
}

// The number of bits in the absolute value: 0 gives 0, -3 gives 2, 1016 gives 10. The lowest DC
// value here, 8 * -128 = -1024, gives 11, the last category of the table.
int category(int value)
{
    int n = 0;
    for (int v = value < 0 ? -value : value; v; v >>= 1)
        ++n;
    return n;
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void pngChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    char length[4];
    qToBigEndian(quint32(data.size()), length);
    out.append(length, 4);
    // The checksum covers the type and the data, but not the length.
    const QByteArray typed = QByteArray(type) + data;
    out.append(typed);
    char crc[4];
    qToBigEndian(crc32(typed), crc);
    out.append(crc, 4);
}

qint64 statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

bool writePlainJpeg(const QString &file, QSize size, const QColor &colour, bool headerOnly)
{
    // The frame header has 16 bits for each side.
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray head = bytes({0xFF, 0xD8});
    segment(head, 0xE0, QByteArray("JFIF", 5) + bytes({1, 1, 0, 0, 1, 0, 1, 0, 0}));
    segment(head, 0xDB, bytes({0x00}) + QByteArray(64, char(1))); // every step 1: a DC value is 8 × (sample − 128)
    // 0x22 against 0x11 samples luminance twice as finely both ways, so one MCU covers 16 × 16
    // pixels with four luminance blocks and one of each chroma.
    segment(head, 0xC0, bytes({8, size.height() >> 8, size.height() & 0xFF, size.width() >> 8, size.width() & 0xFF, 3,
                               1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0}));
    QByteArray dc = bytes({0x00});
    for (int n : kDcBits)
        dc.append(char(n));
    for (int s = 0; s < 12; ++s)
        dc.append(char(s));
    segment(head, 0xC4, dc);
    QByteArray ac = bytes({0x10, 1});
    ac.append(QByteArray(15, '\0'));
    ac.append('\0'); // the one AC symbol: end of block, code "0"
    segment(head, 0xC4, ac);
    segment(head, 0xDA, bytes({3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0}));
    if (f.write(head) != head.size())
        return false;

    const double r = colour.red(), g = colour.green(), b = colour.blue();
    // Rounds, then clamps: pure blue gives a cb of 255.5, which rounds to 256 and must become 255
    // to fit a sample.
    const auto level = [](double v) { return qBound(0, int(v + 0.5), 255); };
    const int y = level(0.299 * r + 0.587 * g + 0.114 * b);
    const int cb = level(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
    const int cr = level(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    const std::array<Code, 12> codes = dcCodes();
    BitWriter out(f);
    const auto block = [&](int diff) {
        const int c = category(diff);
        out.put(codes[size_t(c)].bits, codes[size_t(c)].length);
        // The category says how many bits follow. Negative values are shifted up by 2^c - 1: 3 is
        // sent as 11, -3 as -3 + 4 - 1 = 0, that is 00.
        if (c > 0)
            out.put(quint32(diff > 0 ? diff : diff + (1 << c) - 1), c);
        out.put(0, 1); // end of block: every AC coefficient is 0
    };
    // Rounded up, as a partly covered edge still needs a full MCU: 12000 × 9000 takes 750 × 563 =
    // 422250. At 18 bits for an unchanged one, that is about 950 kB.
    const qint64 mcus = qint64((size.width() + 15) / 16) * ((size.height() + 15) / 16);
    const qint64 written = headerOnly ? 1 : mcus;
    for (qint64 m = 0; m < written; ++m) {
        // Each component's DC value is coded as the difference from its own previous block,
        // starting from 0. White sends 8 * 127 = 1016 once, then zeros.
        const bool first = m == 0;
        block(first ? 8 * (y - 128) : 0); // four luminance blocks, each predicted from the one before
        for (int k = 0; k < 3; ++k)
            block(0);
        block(first ? 8 * (cb - 128) : 0);
        block(first ? 8 * (cr - 128) : 0);
    }
    // The end marker goes straight to the file, so the buffered bits must be written before it.
    out.finish();
    const QByteArray end = bytes({0xFF, 0xD9});
    return out.ok() && f.write(end) == end.size();
}

bool writePngHeader(const QString &file, QSize size)
{
    QByteArray png = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    // The last three bytes stay 0: the standard compression and filter methods, no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(size.width()), ihdr.data());
    qToBigEndian(quint32(size.height()), ihdr.data() + 4);
    ihdr[8] = 8; // bits per sample
    ihdr[9] = 6; // RGBA
    pngChunk(png, "IHDR", ihdr);
    // qCompress puts a four-byte length before the zlib stream, which PNG does not have, so it is
    // cut off. The row is a filter byte and four bytes per pixel.
    pngChunk(png, "IDAT", qCompress(QByteArray(1 + 4 * qint64(size.width()), '\0')).mid(4)); // one row
    pngChunk(png, "IEND", {});
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(png) == png.size();
}

// Called before the work to be measured; otherwise peakMemoryKiB() may still show an earlier,
// higher peak.
bool resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

qint64 peakMemoryKiB()
{
    return statusKiB("VmHWM:");
}

qint64 residentMemoryKiB()
{
    return statusKiB("VmRSS:");
}

} // namespace LargePictures
