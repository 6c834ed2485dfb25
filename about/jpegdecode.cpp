#include "about/jpegdecode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace jpeg {
namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the setjmp in readHeader or readPixels. Those two functions hold no
// object with a destructor, so the jump skips no C++ clean-up.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A warning (level -1), such as the end of data arriving before the end of the
// image, is an error here; trace messages (level >= 0) are ignored.
void emitMessage(j_common_ptr cinfo, int msgLevel)
{
    if (msgLevel < 0)
        errorExit(cinfo);
}

// Reads the header and asks for 32-bit BGRX pixels, the byte order of
// QImage::Format_RGB32 on a little-endian machine; sets output_width/height.
bool readHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, const unsigned char* data,
                unsigned long size)
{
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Decompresses every scanline straight into the image's rows, then finishes.
bool readPixels(jpeg_decompress_struct* cinfo, ErrorManager* err, unsigned char* bits, qsizetype bytesPerLine)
{
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = bits + bytesPerLine * qsizetype(cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Owns the decompressor so that it is destroyed on every path.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};

    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = emitMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

constexpr qint64 kMaxPixelBytes = 256 * 1024 * 1024;

QImage failed(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return {};
}

}  // namespace

QImage decode(const QByteArray& data, QString* error)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "BGRX bytes are Format_RGB32 only on little-endian machines");
    if (error)
        error->clear();
    Decompressor d;
    if (!readHeader(&d.cinfo, &d.err, reinterpret_cast<const unsigned char*>(data.constData()),
                    static_cast<unsigned long>(data.size())))
        return failed(error, QString::fromLocal8Bit(d.err.message));

    // A damaged or hostile header can claim up to 65500 x 65500 pixels; refuse
    // anything past the limit Qt's own image reader applies by default.
    const qint64 pixelBytes = qint64(d.cinfo.output_width) * d.cinfo.output_height * 4;
    QImage image;
    if (pixelBytes <= kMaxPixelBytes)
        image = QImage(int(d.cinfo.output_width), int(d.cinfo.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return failed(error,
                      QStringLiteral("The image is too large (%1 x %2).")
                          .arg(d.cinfo.output_width)
                          .arg(d.cinfo.output_height));
    if (!readPixels(&d.cinfo, &d.err, image.bits(), image.bytesPerLine()))
        return failed(error, QString::fromLocal8Bit(d.err.message));
    return image;
}

}  // namespace jpeg
