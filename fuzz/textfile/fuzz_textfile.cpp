// Feeds arbitrary bytes to the reader of the data folder's text files
// (form.ini, configSetBg.ini, BGPicList.ini, loginstr.db): decoding from
// GB18030 and splitting into lines, straight and through a real file. Besides
// never crashing or hanging, the reader must agree with itself: reading a file
// gives the lines of its decoded text, valid GB18030 decodes and encodes back
// to the same bytes, and writing the lines read and reading them again gives
// the same lines, so a settings file never changes by being rewritten.
#include "support/TextCodec.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace qelvio::support;

namespace {

QTemporaryDir *folder = nullptr;

[[noreturn]] void fail(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "%s for %lld input bytes\n", what, static_cast<long long>(input.size()));
    std::abort();
}

QString joinedLineEnds(const QString &text)
{
    QString joined = text;
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    joined.replace(u'\r', u'\n');
    if (joined.endsWith(u'\n'))
        joined.chop(1);
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A memory file system where there is one: the round trip through a file
    // runs for every input, and syncs there cost nothing.
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/fuzz_textfile-XXXXXX"));
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    bool valid = false;
    const QString text = qelvio::support::fromGb18030(input, &valid);
    if (valid && qelvio::support::toGb18030(text) != input)
        fail("valid GB18030 that does not encode back to itself", input);

    const QStringList lines = qelvio::support::splitTextLines(text);
    for (const QString &line : lines)
        if (line.contains(u'\r') || line.contains(u'\n'))
            fail("a line holding a line end", input);
    if (lines.join(u'\n') != joinedLineEnds(text))
        fail("lines that do not make up the text", input);

    const QString file = folder->filePath(QStringLiteral("form.ini"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(input) != input.size())
            fail("cannot write the input file", input);
    }
    QString error;
    const std::optional<QStringList> read = qelvio::support::readTextLines(file, &error);
    if (!read || *read != lines)
        fail("readTextLines differs from splitTextLines", input);

    if (!qelvio::support::writeTextLines(file, lines, &error))
        fail("cannot write the lines back", input);
    const std::optional<QStringList> again = qelvio::support::readTextLines(file, &error);
    if (!again || *again != lines)
        fail("lines changed by writing them and reading them back", input);
    return 0;
}
