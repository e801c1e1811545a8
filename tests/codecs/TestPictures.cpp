/*
 * Builds inputs for the codec tests. These are synthetic RGB32 pictures, BMP files laid out byte
 * by byte, GIFs written through giflib into a QByteArray, and grey or CMYK JPEGs written through
 * libjpeg into memory. A scan for a JPEG header segment is also provided. A giflib failure while
 * writing throws std::runtime_error through Check, so a test building a bad GIF ends with an
 * exception rather than an assertion.
 */
#include "tests/codecs/TestPictures.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace CodecTest {

namespace {

// Appends the low size bytes of value, least significant first, as BMP fields need: Put(b, 0x1234,
// 2) appends 34 then 12.
void Put(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// giflib output callback: UserData is the QByteArray given to EGifOpen, and it reports all length
// bytes as written.
int AppendToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// The entry count is rounded up to a power of two of at least 2, with the tail filled with black:
// 3 colours give 4 entries, 11 give 16. An empty list returns nullptr, so the descriptor is
// written with no map.
ColorMapObject *MakeColourMap(const std::vector<QRgb> &colours)
{
    if (colours.empty())
        return nullptr;
    int size = 2;
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                                  GifByteType(qBlue(colours[i]))};
    return GifMakeMapObject(size, entries.data());
}

void Check(int result, const char *what)
{
    if (result == GIF_ERROR)
        throw std::runtime_error(what);
}

} // namespace

QImage MakePattern(int width, int height)
{
    // Each channel is a different linear mix of x and y modulo 256. Red steps by 37 and 11, green
    // by 5 and 53, blue by 91 and 7, so neighbours in either direction differ in every channel.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * 91 + y * 7 + 13) % 256));
    }
    return image;
}

QImage MakeGradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 128));
    }
    return image;
}

QByteArray BmpFile::bytes() const
{
    const bool core = headerSize == 12;
    // Rows are padded to whole 4-byte words: 5 pixels at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const qint64 stride = ((qint64(width) * bitsPerPixel + 31) / 32) * 4;
    const bool masksAfterHeader = headerSize == 40 && !masks.empty();
    const qint64 paletteBytes = qint64(palette.size()) * (core ? 3 : 4);
    // Pixels start after the 14-byte file header, the info header, any masks written after a
    // 40-byte header, and the palette. A 40-byte header with 3 masks and no palette gives 14 + 40
    // + 12 = 66.
    const qint64 pixelOffset =
        14 + headerSize + (masksAfterHeader ? 4 * qint64(masks.size()) : 0) + paletteBytes;

    QByteArray header;
    Put(header, quint32(headerSize), 4);
    // The 12-byte core header has 16-bit width and height and no compression, size or colour-count
    // fields.
    if (core) {
        Put(header, quint32(width), 2);
        Put(header, quint32(height), 2);
        Put(header, 1, 2);
        Put(header, quint32(bitsPerPixel), 2);
    } else {
        Put(header, quint32(width), 4);
        // A negative height marks a top-down file.
        Put(header, quint32(topDown ? -height : height), 4);
        Put(header, 1, 2);
        Put(header, quint32(bitsPerPixel), 2);
        Put(header, compression, 4);
        Put(header, quint32(stride * height), 4);
        Put(header, 3780, 4);
        Put(header, 3780, 4);
        Put(header, colorsUsed, 4);
        Put(header, 0, 4);
        // Larger headers carry up to four masks inside the header, zero where masks has fewer,
        // then zero padding up to headerSize.
        if (headerSize > 40) {
            for (int i = 0; i < 4 && header.size() < headerSize; ++i)
                Put(header, i < int(masks.size()) ? masks[std::size_t(i)] : 0, 4);
        }
        header.append(QByteArray(headerSize - header.size(), '\0'));
    }

    QByteArray file("BM");
    Put(file, quint32(pixelOffset + stride * height), 4);
    Put(file, 0, 4);
    Put(file, quint32(pixelOffset), 4);
    file.append(header);
    if (masksAfterHeader) {
        for (quint32 mask : masks)
            Put(file, mask, 4);
    }
    for (QRgb colour : palette) {
        file.append(char(qBlue(colour)));
        file.append(char(qGreen(colour)));
        file.append(char(qRed(colour)));
        if (!core)
            file.append('\0');
    }
    for (int i = 0; i < height; ++i) {
        // Stored rows run bottom-up unless topDown, so stored row i is rows[height - 1 - i]; each
        // is padded with zeros to stride.
        const QByteArray &row = rows[std::size_t(topDown ? i : height - 1 - i)];
        file.append(row);
        file.append(QByteArray(stride - row.size(), '\0'));
    }
    return file;
}

QByteArray GifFile::bytes() const
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, AppendToArray, &error);
    if (!gif)
        throw std::runtime_error("EGifOpen failed");
    // Requests the GIF89a signature, which the graphics control extension carrying transparency
    // belongs to.
    EGifSetGifVersion(gif, true);
    ColorMapObject *global = MakeColourMap(globalColours);
    // Colour resolution 8 and background index 0; the map object is freed right after the call
    // that uses it.
    Check(EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, global), "screen");
    GifFreeMapObject(global);
    for (const GifFrame &frame : frames) {
        if (frame.transparentIndex >= 0) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, frame.transparentIndex};
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), "extension");
        }
        ColorMapObject *local = MakeColourMap(frame.localColours);
        Check(EGifPutImageDesc(gif, frame.rect.x(), frame.rect.y(), frame.rect.width(), frame.rect.height(),
                               frame.interlaced, local),
              "image");
        GifFreeMapObject(local);
        std::vector<int> order;
        const int height = frame.rect.height();
        // EGifPutLine takes rows in file order, so interlaced frames are fed in the four GIF
        // passes: every 8th row from 0, every 8th from 4, every 4th from 2, and every 2nd from 1.
        if (frame.interlaced) {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < height; y += step[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(frame.indices.begin() + std::ptrdiff_t(y) * frame.rect.width(),
                                           frame.indices.begin() +
                                               std::ptrdiff_t(y + 1) * frame.rect.width());
            Check(EGifPutLine(gif, line.data(), frame.rect.width()), "line");
        }
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        throw std::runtime_error("EGifCloseFile failed");
    return out;
}

QByteArray EncodeRawJpeg(int width, int height, int components, const std::vector<quint8> &samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer, which is released with std::free once copied.
    // With jpeg_std_error, a fatal libjpeg error exits the process instead of returning.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, components == 1 ? JCS_GRAYSCALE : JCS_CMYK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + std::size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}

int FindJpegMarker(const QByteArray &jpeg, quint8 code)
{
    // Walk the header segments (each FF, code, big-endian length) up to the start of the scan data.
    int at = 2;
    while (at + 3 < jpeg.size() && quint8(jpeg[at]) == 0xFF) {
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker == code)
            return at;
        // Past the start-of-scan segment (DA) comes entropy-coded data, not further segments.
        if (marker == 0xDA)
            break;
        // The segment length counts its own two bytes but not the FF and the code, hence the extra
        // 2.
        at += 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
    }
    return -1;
}

} // namespace CodecTest
