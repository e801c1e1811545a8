/*
 * Trims text at both ends with one shared loop steered by a predicate. trimControls drops code
 * points up to 32, and trimBlank also drops DEL and any Unicode space.
 */
#include "support/NoteText.h"

namespace qelvio::support {

namespace {

template <typename Trimmed> QString trimmedEnds(const QString &text, Trimmed trimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmed(text.at(begin)))
        ++begin;
    while (end > begin && trimmed(text.at(end - 1)))
        --end;
    // Text made only of trimmed characters gives an empty string.
    return text.mid(begin, end - begin);
}

} // namespace

QString trimControls(const QString &text)
{
    return trimmedEnds(text, [](QChar c) { return c.unicode() <= 32; });
}

QString trimBlank(const QString &text)
{
    return trimmedEnds(text,
                       [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace(); });
}

} // namespace qelvio::support
