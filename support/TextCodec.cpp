#include "support/TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace qelvio::support {
namespace {

// One conversion descriptor per direction and thread: opening iconv costs far more
// than converting the few bytes of a note, and descriptors hold state.
class Converter
{
  public:
    Converter(const char *to, const char *from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input. On an invalid or unconvertible sequence, returns false
    // and leaves the position of the fault in *consumed.
    bool convert(const char *input, size_t length, QByteArray &output, size_t *consumed)
    {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        output.resize(qsizetype(length * 4 + 16));
        char *in = const_cast<char *>(input);
        size_t inLeft = length;
        char *out = output.data();
        size_t outLeft = size_t(output.size());
        bool ok = true;
        while (inLeft > 0) {
            if (iconv(m_handle, &in, &inLeft, &out, &outLeft) != size_t(-1))
                continue;
            if (errno == E2BIG) {
                const qsizetype used = out - output.data();
                output.resize(output.size() * 2);
                out = output.data() + used;
                outLeft = size_t(output.size() - used);
                continue;
            }
            ok = false;
            break;
        }
        if (ok) {
            // Flush any shift state.
            iconv(m_handle, nullptr, nullptr, &out, &outLeft);
        }
        output.resize(out - output.data());
        if (consumed)
            *consumed = length - inLeft;
        return ok;
    }

  private:
    iconv_t m_handle;
};

Converter &encoder()
{
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

Converter &decoder()
{
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

Converter &gbkEncoder()
{
    thread_local Converter converter("CP936", "UTF-8");
    return converter;
}

} // namespace

QByteArray toGb18030(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray result;
    QByteArray chunk;
    size_t position = 0;
    while (position < size_t(utf8.size())) {
        size_t consumed = 0;
        if (encoder().convert(utf8.constData() + position, size_t(utf8.size()) - position, chunk,
                              &consumed)) {
            result += chunk;
            break;
        }
        // Only a lone surrogate can get here (GB18030 covers all of Unicode): write '?'
        // for the one bad UTF-8 sequence and go on.
        result += chunk;
        result += '?';
        position += consumed + 1;
        while (position < size_t(utf8.size()) && (uchar(utf8[qsizetype(position)]) & 0xC0) == 0x80)
            ++position;
    }
    return result;
}

QString fromGb18030(const QByteArray &bytes, bool *ok)
{
    QString result;
    QByteArray chunk;
    bool allValid = true;
    size_t position = 0;
    while (position < size_t(bytes.size())) {
        size_t consumed = 0;
        const bool done = decoder().convert(bytes.constData() + position, size_t(bytes.size()) - position,
                                            chunk, &consumed);
        result += QString::fromUtf8(chunk);
        if (done)
            break;
        allValid = false;
        result += QChar(QChar::ReplacementCharacter);
        position += consumed + 1;
    }
    if (ok)
        *ok = allValid;
    return result;
}

QByteArray toCodePage936(char32_t codePoint)
{
    if (codePoint < 0x80)
        return QByteArray(1, char(codePoint));
    const QByteArray utf8 = QString::fromUcs4(&codePoint, 1).toUtf8();
    QByteArray out;
    if (!gbkEncoder().valid() || !gbkEncoder().convert(utf8.constData(), size_t(utf8.size()), out, nullptr))
        return {};
    return out;
}

} // namespace qelvio::support
