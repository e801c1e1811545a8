/*
 * Decodes the first frame of an in-memory GIF into an opaque RGB32 picture. giflib pulls its bytes
 * through ReadFromMemory from a MemoryInput cursor, and GifFile owns the library handle and closes
 * it on every return, so decodeGif can leave through Fail at any step. decodeGif skips extension
 * records up to the first image descriptor and keeps the transparent index from a graphics control
 * block. It then checks the frame and canvas sizes against PictureLimits, builds a 256-entry
 * palette, fills a white canvas and writes each decoded row where RowOrder places it. Transparent
 * pixels and canvas areas the frame does not cover stay white.
 */
#include "wallpaper/codecs/GifCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

namespace qelvio::codecs {

namespace CBmp {

namespace {

// Read cursor over the caller's bytes. ReadFromMemory clamps every read, so position never passes
// size.
struct MemoryInput
{
    const GifByteType *data;
    qint64 size;
    qint64 position;
};

// giflib's input callback. It finds its cursor through UserData, copies at most the bytes left and
// returns how many it copied, which is 0 once the data is used up.
int ReadFromMemory(GifFileType *gif, GifByteType *buffer, int length)
{
    auto *input = static_cast<MemoryInput *>(gif->UserData);
    // Example: with size 10, position 8 and length 5 the count is 2. A negative length clamps to
    // 0.
    const qint64 count = std::clamp<qint64>(length, 0, input->size - input->position);
    // An empty input has no data pointer at all, and memcpy wants one even for nothing.
    if (count > 0)
        std::memcpy(buffer, input->data + input->position, std::size_t(count));
    input->position += count;
    return int(count);
}

// Owns the giflib handle for one decode. If opening fails, m_gif stays null and the reason is kept
// in m_openError.
class GifFile
{
  public:
    explicit GifFile(MemoryInput *input) { m_gif = DGifOpen(input, ReadFromMemory, &m_openError); }
    ~GifFile()
    {
        if (m_gif) {
            int ignored = 0;
            DGifCloseFile(m_gif, &ignored);
        }
    }
    GifFile(const GifFile &) = delete;
    GifFile &operator=(const GifFile &) = delete;

    GifFileType *get() const { return m_gif; }
    // Once the file has opened, the handle's own error code is reported; before that, the open
    // error is.
    QString lastError() const
    {
        const char *text = GifErrorString(m_gif ? m_gif->Error : m_openError);
        return text ? QString::fromLatin1(text) : QStringLiteral("unknown error");
    }

  private:
    GifFileType *m_gif = nullptr;
    int m_openError = 0;
};

// Sets the error text when a pointer is given and always returns nullopt, so each failure path is
// a single return statement.
std::optional<QImage> Fail(QString *error, const QString &reason)
{
    if (error)
        *error = QStringLiteral("GIF 图片无法读取：%1").arg(reason);
    return std::nullopt;
}

// The rows of an interlaced frame arrive in four passes: every 8th row from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // Example: height 10, interlaced, gives rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Each row appears
    // exactly once.
    constexpr int Start[] = {0, 4, 2, 1};
    constexpr int Step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = Start[pass]; y < height; y += Step[pass])
            rows.push_back(y);
    }
    return rows;
}

} // namespace

std::optional<QImage> decodeGif(QByteArrayView data, QString *error, const PictureLimits &limits)
{
    // input must outlive the handle, because giflib keeps its address as UserData. Declaring file
    // after it means file is destroyed first.
    MemoryInput input{reinterpret_cast<const GifByteType *>(data.data()), data.size(), 0};
    GifFile file(&input);
    GifFileType *gif = file.get();
    if (!gif)
        return Fail(error, file.lastError());

    // Extensions before the first frame; a graphics control block among them names its transparent colour.
    int transparent = NO_TRANSPARENT_COLOR;
    // Stops at the first image descriptor. A terminator before any image fails, and so does any
    // other record type.
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return Fail(error, file.lastError());
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
        if (record == TERMINATE_RECORD_TYPE)
            return Fail(error, QStringLiteral("文件里没有图像"));
        if (record != EXTENSION_RECORD_TYPE)
            return Fail(error, QStringLiteral("记录类型无效"));
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return Fail(error, file.lastError());
        // block[0] is the sub-block length, and a graphics control block needs 4 bytes. If several
        // such blocks precede the frame, the last valid one wins.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        // The remaining sub-blocks must be consumed before the next record type can be read. The
        // library sets block to null after the last one.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return Fail(error, file.lastError());
        }
    }

    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return Fail(error, file.lastError());
    // Refers to the descriptor just read; giflib fills gif->Image during DGifGetImageDesc.
    const GifImageDesc &frame = gif->Image;
    if (frame.Width < 0 || frame.Height < 0 || frame.Left < 0 || frame.Top < 0)
        return Fail(error, QStringLiteral("图像位置无效"));
    // Decoding cost follows the frame's own size, which may exceed the screen it is drawn on.
    if (qint64(frame.Width) * frame.Height > 0 && !limits.allows(frame.Width, frame.Height))
        return Fail(error, QStringLiteral("图像尺寸过大（%1 × %2）").arg(frame.Width).arg(frame.Height));

    // Some writers leave the logical screen at 0 × 0; the first frame's extent stands in for it.
    qint64 canvasWidth = gif->SWidth;
    qint64 canvasHeight = gif->SHeight;
    // Example: SWidth 0 with a frame at Left 10 and Width 100 gives a canvas 110 wide.
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        canvasWidth = qint64(frame.Left) + frame.Width;
        canvasHeight = qint64(frame.Top) + frame.Height;
    }
    if (!limits.allows(canvasWidth, canvasHeight))
        return Fail(error,
                    QStringLiteral("图片尺寸无效或过大（%1 × %2）").arg(canvasWidth).arg(canvasHeight));

    // A frame's local colour map takes precedence over the global one.
    const ColorMapObject *colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0)
        return Fail(error, QStringLiteral("缺少调色板"));
    // The table covers every possible byte value, so any pixel index can be looked up without
    // reaching past it.
    QRgb palette[256];
    for (int i = 0; i < 256; ++i) {
        // Indices past the colour map's end are damaged data; black is what most viewers show.
        palette[i] = i < colours->ColorCount
                         ? qRgb(colours->Colors[i].Red, colours->Colors[i].Green, colours->Colors[i].Blue)
                         : qRgb(0, 0, 0);
    }

    QImage canvas(int(canvasWidth), int(canvasHeight), QImage::Format_RGB32);
    if (canvas.isNull())
        return Fail(error, QStringLiteral("内存不足"));
    // White is both the background and what transparent pixels show.
    canvas.fill(qRgb(255, 255, 255));

    // A zero-area frame passed the size check above, since that check is skipped for it; no pixel
    // data is read, and the blank canvas is returned.
    if (frame.Width == 0 || frame.Height == 0)
        return canvas;
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    // Lines arrive in file order, and RowOrder gives each one its row in the frame.
    for (const int row : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return Fail(error, file.lastError());
        const qint64 y = qint64(frame.Top) + row;
        // The line has already been read, so skipping only its drawing keeps the decoder in step
        // with the data.
        if (y >= canvasHeight)
            continue;
        QRgb *target = reinterpret_cast<QRgb *>(canvas.scanLine(int(y)));
        for (int i = 0; i < frame.Width; ++i) {
            const qint64 x = qint64(frame.Left) + i;
            if (x >= canvasWidth)
                break;
            // Pixels with the transparent index are not written, so the white fill shows through.
            if (line[std::size_t(i)] != transparent)
                target[x] = palette[line[std::size_t(i)]];
        }
    }
    return canvas;
}

} // namespace CBmp

} // namespace qelvio::codecs
