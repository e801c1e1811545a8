// Feeds arbitrary stored values to the note reader. Besides never crashing, hanging
// or leaking, what the reader produces must be stable: writing it and reading that
// back must give the same RTF again, or a note would change each time it is saved.
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

using namespace qelvio::richtext;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Fonts need a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray value(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    qelvio::richtext::RtfReader::load(document, value);
    const QByteArray first = qelvio::richtext::RtfWriter::write(document);

    QTextDocument reloaded;
    qelvio::richtext::RtfReader::load(reloaded, first);
    const QByteArray second = qelvio::richtext::RtfWriter::write(reloaded);
    if (second != first || reloaded.toPlainText() != document.toPlainText()) {
        std::fprintf(stderr, "unstable note:\n%s\n---\n%s\n", first.constData(), second.constData());
        std::abort();
    }
    return 0;
}
