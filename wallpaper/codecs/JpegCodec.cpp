/*
 * Decodes JPEG into RGB32 and encodes RGB32 into baseline JPEG, both through libjpeg. Each
 * direction keeps all its state in a heap-allocated job that a Run function drives after a setjmp.
 * The ErrorManager callbacks longjmp back there with a message when the library hits a fatal
 * error, when the data ends early, or after 100 warnings. When decoding, the progress monitor also
 * jumps back once the scan count passes the limit. The Run functions destroy the library object on
 * every path and leave a failure text in the job, which decodeJpeg and encodeJpeg wrap into the
 * caller's error. Encoded output collects in a growing vector through the Destination callbacks.
 */
#include "wallpaper/codecs/JpegCodec.h"

#include "wallpaper/codecs/PicturePixels.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace qelvio::codecs {

namespace CBmp {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return. It jumps back to the
// setjmp of the function that drives the library; the frames it skips are the library's own C frames.
struct ErrorManager
{
    // Must stay the first member: the callbacks cast cinfo->err back to ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Warnings still allowed before one is treated as fatal; reset to 100 on each run.
    int tolerableWarnings;
    // Highest input_scan_number accepted while decoding. Encoding passes 0 and installs no
    // progress monitor.
    int maxScans;
};

struct ProgressMonitor
{
    // First member, for the same cast from cinfo->progress.
    jpeg_progress_mgr pub;
    ErrorManager *errors;
};

// Formats the library's current message into the job's buffer. Jumping with value 1 makes the
// matching setjmp return nonzero.
[[noreturn]] void JumpWithMessage(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnFatalError(j_common_ptr cinfo)
{
    JumpWithMessage(cinfo);
}

// Negative levels are warnings. Levels of 0 and above are trace messages and are dropped.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    auto *errors = reinterpret_cast<ErrorManager *>(cinfo->err);
    // Running out of data means the file was cut short: the library would pad the picture with grey.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF || --errors->tolerableWarnings < 0)
        JumpWithMessage(cinfo);
}

// Keeps the library from printing anything itself; messages reach the caller only through the
// error text.
void OnOutputMessage(j_common_ptr) {}

// Called by the library as it works. Only decompression is checked, since input_scan_number exists
// only there.
void OnProgress(j_common_ptr cinfo)
{
    auto *progress = reinterpret_cast<ProgressMonitor *>(cinfo->progress);
    if (!cinfo->is_decompressor)
        return;
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > progress->errors->maxScans) {
        std::snprintf(progress->errors->message, JMSG_LENGTH_MAX, "too many progressive scans");
        std::longjmp(progress->errors->jump, 1);
    }
}

// Must run before jpeg_create_*, because creation already reports errors through cinfo->err.
void InstallErrorManager(ErrorManager &errors, int maxScans)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnFatalError;
    errors.pub.emit_message = OnMessage;
    errors.pub.output_message = OnOutputMessage;
    errors.message[0] = '\0';
    errors.tolerableWarnings = 100;
    errors.maxScans = maxScans;
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Format_RGB32 stores each pixel as the native word 0xffRRGGBB, so its bytes run B, G, R, A on
// little-endian machines. The BGRA output fills the fourth byte with 0xFF, and the BGRX input
// ignores it.
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_BGRA;
constexpr J_COLOR_SPACE Rgb32InputSpace = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE Rgb32Space = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE Rgb32InputSpace = JCS_EXT_XRGB;
#endif

// Everything the setjmp functions touch lives here, outside their own frames, so that nothing whose
// value a longjmp could leave indeterminate is a local of theirs.
struct DecodeJob
{
    QByteArrayView data;
    PictureLimits limits;
    ErrorManager errors;
    ProgressMonitor progress;
    jpeg_decompress_struct cinfo;
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    QString failure;
};

// Returns false with job->failure set. The error manager is installed and setjmp armed before any
// library call that can fail.
bool RunDecode(DecodeJob *job)
{
    j_decompress_ptr cinfo = &job->cinfo;
    InstallErrorManager(job->errors, job->limits.maxJpegScans);
    cinfo->err = &job->errors.pub;
    // Reached a second time only through longjmp from a callback.
    if (setjmp(job->errors.jump)) {
        jpeg_destroy_decompress(cinfo);
        job->failure = QString::fromLocal8Bit(job->errors.message);
        return false;
    }
    jpeg_create_decompress(cinfo);
    job->progress.pub.progress_monitor = OnProgress;
    job->progress.errors = &job->errors;
    cinfo->progress = &job->progress.pub;
    // Caps the library's working memory for this one decode.
    cinfo->mem->max_memory_to_use = job->limits.maxDecoderMemory;

    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char *>(job->data.data()),
                 static_cast<unsigned long>(job->data.size()));
    // A tables-only stream has no picture and is refused.
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(cinfo);
        job->failure = QStringLiteral("没有图像数据");
        return false;
    }
    // Checked after the header and before jpeg_start_decompress, so a huge declared size is
    // refused before the picture buffers are allocated.
    if (!job->limits.allows(cinfo->image_width, cinfo->image_height)) {
        job->failure =
            QStringLiteral("图片尺寸过大（%1 × %2）").arg(cinfo->image_width).arg(cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // CMYK and YCCK files are both requested as CMYK and turned into RGB below; other colour
    // spaces come straight out as RGB32 bytes.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : Rgb32Space;
    cinfo->dct_method = JDCT_ISLOW;

    jpeg_start_decompress(cinfo);
    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    // Output dimensions are known only after start; no scaling is set, so they match the header.
    job->image = QImage(width, height, QImage::Format_RGB32);
    if (job->image.isNull()) {
        jpeg_destroy_decompress(cinfo);
        job->failure = QStringLiteral("内存不足");
        return false;
    }
    // CMYK lines go to a side buffer of 4 bytes per pixel and are converted into the image line
    // afterwards.
    if (cmyk)
        job->cmykRow.resize(std::size_t(width) * 4);
    // Adobe writers store CMYK inverted; the marker tells which convention the file uses.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        // For RGB, the library writes straight into the image line, whose 4-byte pixels match
        // Rgb32Space.
        JSAMPROW row = cmyk ? job->cmykRow.data() : job->image.scanLine(y);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(cinfo);
            job->failure = QStringLiteral("图像数据不完整");
            return false;
        }
        if (!cmyk)
            continue;
        QRgb *target = reinterpret_cast<QRgb *>(job->image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int c = row[4 * x], m = row[4 * x + 1], yellow = row[4 * x + 2], k = row[4 * x + 3];
            // Without the Adobe marker, values are treated as ink amounts and flipped, so that 255
            // means no ink in both cases.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yellow = 255 - yellow;
                k = 255 - k;
            }
            // Example: with c 255 (no cyan after any flip) and k 128, red is 255 * 128 / 255 =
            // 128.
            target[x] = qRgb(c * k / 255, m * k / 255, yellow * k / 255);
        }
    }
    // The picture is complete; a missing end marker after it is not worth refusing the file for.
    jpeg_destroy_decompress(cinfo);
    return true;
}

// Collects the encoder's output in memory; the library calls back when its buffer is full.
struct Destination
{
    // First member, so the callbacks can cast cinfo->dest back to Destination.
    jpeg_destination_mgr pub;
    // The job's output vector. Its size is the space allocated so far until OnTermDestination
    // trims it.
    std::vector<JOCTET> *bytes;
    // Bytes of the vector already filled with output.
    std::size_t used;
};

constexpr std::size_t DestinationChunk = 64 * 1024;

// Called by jpeg_start_compress: it allots the first chunk and points the library at its start.
void OnInitDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    destination->bytes->resize(DestinationChunk);
    destination->used = 0;
    destination->pub.next_output_byte = destination->bytes->data();
    destination->pub.free_in_buffer = destination->bytes->size();
}

// Example: after the first 65536 bytes fill up, used becomes 65536, the vector grows to 131072 and
// writing resumes at offset 65536. Returning TRUE tells the library not to suspend.
boolean OnBufferFull(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    // The library wants the whole buffer flushed: it is full, so everything in it is output.
    destination->used = destination->bytes->size();
    destination->bytes->resize(destination->used + DestinationChunk);
    destination->pub.next_output_byte = destination->bytes->data() + destination->used;
    destination->pub.free_in_buffer = DestinationChunk;
    return TRUE;
}

// Cuts off the unused tail. Example: size 131072 with 1000 bytes free leaves 130072 bytes.
void OnTermDestination(j_compress_ptr cinfo)
{
    auto *destination = reinterpret_cast<Destination *>(cinfo->dest);
    destination->bytes->resize(destination->bytes->size() - destination->pub.free_in_buffer);
}

struct EncodeJob
{
    QImage image;
    int quality = WallpaperJpegQuality;
    ErrorManager errors;
    Destination destination;
    jpeg_compress_struct cinfo;
    std::vector<JOCTET> bytes;
    QString failure;
};

// Scan limit 0 because encoding installs no progress monitor.
bool RunEncode(EncodeJob *job)
{
    j_compress_ptr cinfo = &job->cinfo;
    InstallErrorManager(job->errors, 0);
    cinfo->err = &job->errors.pub;
    if (setjmp(job->errors.jump)) {
        jpeg_destroy_compress(cinfo);
        job->failure = QString::fromLocal8Bit(job->errors.message);
        return false;
    }
    jpeg_create_compress(cinfo);
    job->destination.pub.init_destination = OnInitDestination;
    job->destination.pub.empty_output_buffer = OnBufferFull;
    job->destination.pub.term_destination = OnTermDestination;
    job->destination.bytes = &job->bytes;
    cinfo->dest = &job->destination.pub;

    cinfo->image_width = JDIMENSION(job->image.width());
    cinfo->image_height = JDIMENSION(job->image.height());
    // Each RGB32 line has four bytes per pixel; Rgb32InputSpace makes the library skip the padding
    // byte.
    cinfo->input_components = 4;
    cinfo->in_color_space = Rgb32InputSpace;
    // jpeg_set_defaults reads in_color_space, so that field must be set first.
    jpeg_set_defaults(cinfo);
    jpeg_set_colorspace(cinfo, JCS_YCbCr);
    // Baseline: sequential DCT with 8-bit quantisation tables, readable by every decoder.
    jpeg_set_quality(cinfo, job->quality, TRUE);
    // Unit 1 is dots per inch, so the JFIF header declares 96 dpi.
    cinfo->density_unit = 1;
    cinfo->X_density = 96;
    cinfo->Y_density = 96;

    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // The library's row type is non-const, but input rows are only read.
        JSAMPROW row = const_cast<JSAMPROW>(job->image.constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    // Flushing calls term_destination, which trims bytes to the real output length.
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

// The job lives on the heap, outside RunDecode's frame. Empty data is refused without touching the
// library.
std::optional<QImage> decodeJpeg(QByteArrayView data, QString *error, const PictureLimits &limits)
{
    auto job = std::make_unique<DecodeJob>();
    job->data = data;
    job->limits = limits;
    if (data.isEmpty() || !RunDecode(job.get())) {
        if (error)
            *error = QStringLiteral("JPEG 图片无法读取：%1")
                         .arg(data.isEmpty() ? QStringLiteral("文件是空的") : job->failure);
        return std::nullopt;
    }
    return std::move(job->image);
}

std::optional<QByteArray> encodeJpeg(const QImage &image, int quality, QString *error)
{
    auto fail = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("JPEG 图片无法保存：%1").arg(reason);
        return std::nullopt;
    };
    if (quality < 1 || quality > 100)
        return fail(QStringLiteral("质量 %1 不在 1 到 100 之间").arg(quality));
    if (image.isNull())
        return fail(QStringLiteral("没有可保存的图片"));
    // The library's own dimension limit, checked before any conversion work.
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION)
        return fail(QStringLiteral("图片太大"));

    auto job = std::make_unique<EncodeJob>();
    // Alpha is laid over white here, and the image also takes the RGB32 layout RunEncode reads.
    job->image = toOpaqueRgb32(image);
    job->quality = quality;
    if (job->image.isNull())
        return fail(QStringLiteral("内存不足"));
    if (!RunEncode(job.get()))
        return fail(job->failure);
    return QByteArray(reinterpret_cast<const char *>(job->bytes.data()), qsizetype(job->bytes.size()));
}

} // namespace CBmp

} // namespace qelvio::codecs
