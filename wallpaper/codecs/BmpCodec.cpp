/*
 * Decodes BMP bytes into an opaque Format_RGB32 QImage and encodes images as uncompressed 24- or
 * 32-bit BMP files. Decoding runs in stages: ReadLayout validates the headers into a BmpLayout
 * (size, row order, depth, compression, palette and channel masks) and checks that the rows the
 * pixel loop reads lie inside the data; decodeBmp then walks the rows through DecodeRow and
 * finally flattens alpha over white. ByteReader's accessors do no bounds checks of their own, so
 * each read relies on an earlier has() call. Encoding writes a 40-byte info header followed by
 * bottom-up rows.
 */
#include "wallpaper/codecs/BmpCodec.h"

#include "wallpaper/codecs/PicturePixels.h"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace qelvio::codecs {

namespace CBmp {

namespace {

// Compression codes as stored in the info header; the RLE codes are recognised only to be
// rejected.
constexpr quint32 BiRgb = 0;
constexpr quint32 BiRle8 = 1;
constexpr quint32 BiRle4 = 2;
constexpr quint32 BiBitfields = 3;
constexpr quint32 BiAlphaBitfields = 6;

// Byte sizes of the file header and of the two header kinds the reader tells apart by size.
constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;
constexpr int InfoHeaderSize = 40;

class ByteReader
{
  public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    // Written as count <= size - offset so the sum offset + count is never formed and cannot
    // overflow; has(size, 0) is true.
    bool has(qint64 offset, qint64 count) const
    {
        return offset >= 0 && count >= 0 && offset <= m_data.size() && count <= m_data.size() - offset;
    }
    quint8 u8(qint64 offset) const { return static_cast<quint8>(m_data[offset]); }
    // Multi-byte values are little-endian: bytes 0x34 0x12 read as 0x1234.
    quint16 u16(qint64 offset) const { return quint16(u8(offset) | (u8(offset + 1) << 8)); }
    quint32 u32(qint64 offset) const { return quint32(u16(offset)) | (quint32(u16(offset + 2)) << 16); }
    qint32 i32(qint64 offset) const { return static_cast<qint32>(u32(offset)); }
    const uchar *at(qint64 offset) const { return reinterpret_cast<const uchar *>(m_data.data()) + offset; }
    qint64 size() const { return m_data.size(); }

  private:
    QByteArrayView m_data;
};

// One colour channel described by a bit mask: where it sits and how to widen it to eight bits.
class Channel
{
  public:
    Channel() = default;
    // Example: mask 0x03E0 gives shift 5, five bits and max 31; mask 0 leaves all three at zero,
    // so present() is false.
    explicit Channel(quint32 mask)
    {
        if (mask == 0)
            return;
        m_shift = std::countr_zero(mask);
        // Only the lowest run of set bits counts; masks with holes are damaged and read as that run.
        const quint32 shifted = mask >> m_shift;
        m_bits = std::countr_one(shifted);
        // A full 32-bit mask would need 1 << 32, which is undefined, so that case takes the
        // all-ones maximum directly.
        m_max = m_bits >= 32 ? std::numeric_limits<quint32>::max() : (quint32(1) << m_bits) - 1;
    }

    bool present() const { return m_bits > 0; }
    int value(quint32 pixel) const
    {
        // A zero mask (or one that lies outside a 16-bit pixel) describes no channel: it reads as 0.
        if (m_bits == 0)
            return 0;
        const quint32 raw = (pixel >> m_shift) & m_max;
        // Channels of eight or more bits keep their top eight bits: a 10-bit value 1023 shifts
        // right by 2 to 255.
        if (m_bits >= 8)
            return int(raw >> (m_bits - 8));
        // Narrower channels scale with rounding: in five bits, 31 gives (7905 + 15) / 31 = 255 and
        // 16 gives 4095 / 31 = 132.
        return int((raw * 255 + m_max / 2) / m_max);
    }

  private:
    int m_shift = 0;
    int m_bits = 0;
    quint32 m_max = 0;
};

// Everything decodeBmp needs after validation; height is kept positive with the row order in
// topDown, and palette is either empty or holds exactly 1 << bitsPerPixel entries.
struct BmpLayout
{
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    quint32 compression = BiRgb;
    qint64 pixelOffset = 0;
    std::vector<QRgb> palette;
    Channel red, green, blue, alpha;
};

// Wraps the reason in the common BMP error text and gives the empty result, so each failure path
// is a single return.
std::optional<QImage> Fail(QString *error, const QString &reason)
{
    if (error)
        *error = QStringLiteral("BMP 图片无法读取：%1").arg(reason);
    return std::nullopt;
}

bool ReadLayout(const ByteReader &in, const PictureLimits &limits, BmpLayout &layout, QString &reason)
{
    // Eighteen bytes are needed: the 14-byte file header plus the four-byte header size read next
    // at offset 14.
    if (!in.has(0, FileHeaderSize + 4) || in.u8(0) != 'B' || in.u8(1) != 'M') {
        reason = QStringLiteral("文件头不完整");
        return false;
    }
    layout.pixelOffset = in.u32(10);
    const quint32 headerSize = in.u32(FileHeaderSize);
    const bool core = headerSize == CoreHeaderSize;
    // 16 and 64 are the two sizes of the OS/2 2.x header, whose compression codes differ from Windows'.
    const bool os2 = headerSize == 16 || headerSize == 64;
    if (!core && !os2 && headerSize != InfoHeaderSize && headerSize != 52 && headerSize != 56 &&
        headerSize != 108 && headerSize != 124) {
        reason = QStringLiteral("不支持的信息头（%1 字节）").arg(headerSize);
        return false;
    }
    if (!in.has(FileHeaderSize, headerSize)) {
        reason = QStringLiteral("文件被截断");
        return false;
    }
    const qint64 info = FileHeaderSize;
    qint64 declaredHeight = 0;
    quint32 colorsUsed = 0;
    // The core header stores width and height as unsigned 16-bit values, so such files are always
    // bottom-up and carry no compression or colour count.
    if (core) {
        layout.width = in.u16(info + 4);
        declaredHeight = in.u16(info + 6);
        layout.bitsPerPixel = in.u16(info + 10);
    } else {
        layout.width = in.i32(info + 4);
        declaredHeight = in.i32(info + 8);
        layout.bitsPerPixel = in.u16(info + 14);
        // The 16-byte OS/2 header ends before this field, so its compression stays BiRgb and its
        // colour count stays 0, which selects the full palette below.
        if (headerSize >= 20)
            layout.compression = in.u32(info + 16);
        if (headerSize >= 36)
            colorsUsed = in.u32(info + 32);
    }
    // A negative height marks a top-down file; it is held in 64 bits so negating the smallest
    // 32-bit value cannot overflow.
    layout.topDown = declaredHeight < 0;
    layout.height = declaredHeight < 0 ? -declaredHeight : declaredHeight;

    if (layout.compression == BiRle8 || layout.compression == BiRle4) {
        reason = QStringLiteral("不支持 RLE 压缩");
        return false;
    }
    const bool bitfields = layout.compression == BiBitfields || layout.compression == BiAlphaBitfields;
    // OS/2 headers are accepted only uncompressed because their codes would otherwise be read as
    // Windows codes.
    if ((layout.compression != BiRgb && !bitfields) || (os2 && layout.compression != BiRgb)) {
        reason = QStringLiteral("不支持的压缩方式（%1）").arg(layout.compression);
        return false;
    }
    const int bpp = layout.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        reason = QStringLiteral("不支持的位深度（%1）").arg(bpp);
        return false;
    }
    if (bitfields && bpp != 16 && bpp != 32) {
        reason = QStringLiteral("位域只适用于 16 位和 32 位图片");
        return false;
    }
    // Zero or negative sizes stop here, before any stride or allocation is computed from them.
    if (layout.width <= 0 || layout.height <= 0) {
        reason = QStringLiteral("图片尺寸无效");
        return false;
    }
    if (!limits.allows(layout.width, layout.height)) {
        reason = QStringLiteral("图片尺寸过大（%1 × %2）").arg(layout.width).arg(layout.height);
        return false;
    }

    qint64 afterHeader = info + headerSize;
    if (bitfields) {
        quint32 masks[4] = {0, 0, 0, 0};
        const int maskCount = layout.compression == BiAlphaBitfields ? 4 : 3;
        // With the 40-byte header the masks follow it and afterHeader moves past them, so the
        // palette and pixel-offset checks treat them as header; larger headers hold the masks from
        // offset 40 as far as they fit: 52 bytes give three, 56 and more give four.
        if (headerSize == InfoHeaderSize) {
            // The plain info header is followed by the masks.
            if (!in.has(afterHeader, 4 * maskCount)) {
                reason = QStringLiteral("文件被截断");
                return false;
            }
            for (int i = 0; i < maskCount; ++i)
                masks[i] = in.u32(afterHeader + 4 * i);
            afterHeader += 4 * maskCount;
        } else {
            for (int i = 0; i < 4 && 40 + 4 * i + 4 <= qint64(headerSize); ++i)
                masks[i] = in.u32(info + 40 + 4 * i);
        }
        // Bits above 16 cannot occur in a 16-bit pixel, so they are cleared before the channels
        // are measured.
        if (bpp == 16) {
            for (quint32 &mask : masks)
                mask &= 0xFFFF;
        }
        layout.red = Channel(masks[0]);
        layout.green = Channel(masks[1]);
        layout.blue = Channel(masks[2]);
        layout.alpha = Channel(masks[3]);
    } else if (bpp == 16) {
        // Without masks a 16-bit file uses five bits per channel, red highest, and no alpha.
        layout.red = Channel(0x7C00);
        layout.green = Channel(0x03E0);
        layout.blue = Channel(0x001F);
    }

    if (bpp <= 8) {
        const qint64 entrySize = core ? 3 : 4;
        const qint64 fullPalette = qint64(1) << bpp;
        // colorsUsed 0 means the full 2^bpp table; a larger count is cut to it, so 300 at 8 bits
        // gives 256.
        qint64 wanted = colorsUsed == 0 ? fullPalette : qMin<qint64>(colorsUsed, fullPalette);
        // Writers that leave the palette short are tolerated; indices past its end read as black.
        const qint64 available = (in.size() - afterHeader) / entrySize;
        wanted = qMin(wanted, qMax<qint64>(available, 0));
        if (wanted <= 0) {
            reason = QStringLiteral("缺少调色板");
            return false;
        }
        // The table is always full-size, so every index DecodeRow can extract lands inside it.
        layout.palette.assign(std::size_t(fullPalette), qRgb(0, 0, 0));
        for (qint64 i = 0; i < wanted; ++i) {
            const qint64 entry = afterHeader + i * entrySize;
            // Entries are stored blue, green, red, followed by an unused fourth byte when
            // entrySize is 4.
            layout.palette[std::size_t(i)] = qRgb(in.u8(entry + 2), in.u8(entry + 1), in.u8(entry));
        }
    }

    if (layout.pixelOffset < afterHeader) {
        reason = QStringLiteral("像素数据位置无效");
        return false;
    }
    // Rows are padded to four bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 * 4 gives 12
    // bytes, while lastRow needs only 9.
    const qint64 stride = ((layout.width * bpp + 31) / 32) * 4;
    // Some writers drop the padding of the last row, so only its used bytes are required.
    const qint64 lastRow = (layout.width * bpp + 7) / 8;
    if (!in.has(layout.pixelOffset, stride * (layout.height - 1) + lastRow)) {
        reason = QStringLiteral("文件被截断");
        return false;
    }
    return true;
}

void DecodeRow(const BmpLayout &layout, const uchar *row, QRgb *target, bool &sawAlpha)
{
    const int width = int(layout.width);
    switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        const int bpp = layout.bitsPerPixel;
        // Packed pixels start at the high bits: at 4 bits, x = 0 uses shift 4 (high nibble) and x
        // = 1 shift 0; at 1 bit, x = 0 uses shift 7.
        const int perByte = 8 / bpp;
        const int mask = (1 << bpp) - 1;
        for (int x = 0; x < width; ++x) {
            const int shift = 8 - bpp * (x % perByte + 1);
            target[x] = layout.palette[std::size_t((row[x / perByte] >> shift) & mask)];
        }
        break;
    }
    case 24:
        // Stored blue, green, red; qRgb gives alpha 255, and these rows never touch sawAlpha.
        for (int x = 0; x < width; ++x)
            target[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
    case 16:
    case 32: {
        const bool wide = layout.bitsPerPixel == 32;
        // Uncompressed 32-bit pixels take their first three bytes as blue, green, red and ignore
        // the fourth.
        const bool plain = wide && layout.compression == BiRgb;
        for (int x = 0; x < width; ++x) {
            if (plain) {
                target[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                continue;
            }
            const quint32 pixel = wide ? quint32(row[4 * x]) | quint32(row[4 * x + 1]) << 8 |
                                             quint32(row[4 * x + 2]) << 16 | quint32(row[4 * x + 3]) << 24
                                       : quint32(row[2 * x]) | quint32(row[2 * x + 1]) << 8;
            // With no alpha mask the pixel is opaque; sawAlpha records whether any pixel's alpha
            // was non-zero, for the pass in decodeBmp.
            const int alpha = layout.alpha.present() ? layout.alpha.value(pixel) : 255;
            sawAlpha = sawAlpha || alpha != 0;
            target[x] =
                qRgba(layout.red.value(pixel), layout.green.value(pixel), layout.blue.value(pixel), alpha);
        }
        break;
    }
    }
}

// Writes size bytes of value, lowest first, at offset; bytes must already be long enough.
void PutLittleEndian(QByteArray &bytes, qint64 offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

std::optional<QImage> decodeBmp(QByteArrayView data, QString *error, const PictureLimits &limits)
{
    const ByteReader in(data);
    BmpLayout layout;
    QString reason;
    if (!ReadLayout(in, limits, layout, reason))
        return Fail(error, reason);

    QImage image(int(layout.width), int(layout.height), QImage::Format_RGB32);
    // A null image means the pixels could not be allocated for a size the limits allowed.
    if (image.isNull())
        return Fail(error, QStringLiteral("内存不足"));

    const qint64 stride = ((layout.width * layout.bitsPerPixel + 31) / 32) * 4;
    bool sawAlpha = false;
    for (qint64 fileRow = 0; fileRow < layout.height; ++fileRow) {
        // In a bottom-up file the first stored row is the picture's last: with height 4, file row
        // 0 goes to y = 3.
        const int y = int(layout.topDown ? fileRow : layout.height - 1 - fileRow);
        DecodeRow(layout, in.at(layout.pixelOffset + fileRow * stride),
                  reinterpret_cast<QRgb *>(image.scanLine(y)), sawAlpha);
    }

    // A picture whose alpha is zero everywhere was written by a tool that leaves the byte unused; only a
    // real alpha channel is laid over white.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // With no non-zero alpha anywhere, every pixel counts as opaque, including those whose
            // alpha field read 0.
            const int alpha = sawAlpha ? qAlpha(pixel) : 255;
            // The alpha byte is forced to 0xFF so every pixel keeps Format_RGB32's opaque form.
            line[x] = alpha == 255 ? (pixel | 0xFF000000u)
                                   : qRgb(overWhite(qRed(pixel), alpha), overWhite(qGreen(pixel), alpha),
                                          overWhite(qBlue(pixel), alpha));
        }
    }
    return image;
}

std::optional<QByteArray> encodeBmp(const QImage &image, int bitsPerPixel, QString *error)
{
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        if (error)
            *error = QStringLiteral("BMP 只能写成 24 位或 32 位（请求 %1 位）").arg(bitsPerPixel);
        return std::nullopt;
    }
    const QImage opaque = toOpaqueRgb32(image);
    if (opaque.isNull()) {
        if (error)
            *error = QStringLiteral("没有可保存的图片");
        return std::nullopt;
    }
    const qint64 width = opaque.width();
    const qint64 height = opaque.height();
    const qint64 stride = ((width * bitsPerPixel + 31) / 32) * 4;
    const qint64 pixelOffset = FileHeaderSize + InfoHeaderSize;
    const qint64 fileSize = pixelOffset + stride * height;
    // The header's size fields are 32-bit, so the whole file must stay within the signed 32-bit
    // range.
    if (fileSize > std::numeric_limits<qint32>::max()) {
        if (error)
            *error = QStringLiteral("图片太大，无法保存为 BMP");
        return std::nullopt;
    }

    // The zero fill leaves the reserved fields, the colour counts, the row padding and, at 32
    // bits, each pixel's fourth byte as 0.
    QByteArray bytes(fileSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 2, quint32(fileSize), 4);
    PutLittleEndian(bytes, 10, quint32(pixelOffset), 4);
    const qint64 info = FileHeaderSize;
    PutLittleEndian(bytes, info, InfoHeaderSize, 4);
    PutLittleEndian(bytes, info + 4, quint32(width), 4);
    PutLittleEndian(bytes, info + 8, quint32(height), 4);
    PutLittleEndian(bytes, info + 12, 1, 2);
    PutLittleEndian(bytes, info + 14, quint32(bitsPerPixel), 2);
    PutLittleEndian(bytes, info + 16, BiRgb, 4);
    // The pixel data size, row padding included.
    PutLittleEndian(bytes, info + 20, quint32(stride * height), 4);
    // 96 dots per inch, the resolution the rendered pictures are laid out for.
    PutLittleEndian(bytes, info + 24, 3780, 4);
    PutLittleEndian(bytes, info + 28, 3780, 4);

    const int bytesPerPixel = bitsPerPixel / 8;
    for (qint64 y = 0; y < height; ++y) {
        // The height is written positive, so the file is bottom-up and file row 0 takes the
        // image's last row.
        const QRgb *source = reinterpret_cast<const QRgb *>(opaque.constScanLine(int(height - 1 - y)));
        char *target = bytes.data() + pixelOffset + y * stride;
        for (qint64 x = 0; x < width; ++x) {
            target[x * bytesPerPixel] = char(qBlue(source[x]));
            target[x * bytesPerPixel + 1] = char(qGreen(source[x]));
            target[x * bytesPerPixel + 2] = char(qRed(source[x]));
        }
    }
    return bytes;
}

} // namespace CBmp

} // namespace qelvio::codecs
