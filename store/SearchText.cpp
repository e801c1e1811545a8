#include "store/SearchText.h"

#include <QChar>
#include <QRegularExpression>
#include <algorithm>
#include <zlib.h>

namespace qelvio::store {

namespace searchtext {

namespace {

bool isIdeograph(char32_t c)
{
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF))
        return true;
    if (c < 0x2E80)
        return false;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    return !isIdeograph(c) && (QChar::isLetterOrNumber(c) || QChar::isMark(c));
}

// The code points of a string, each with its start in UTF-16 units.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        const QChar unit = text.at(at);
        if (unit.isHighSurrogate() && at + 1 < size && text.at(at + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text.at(at + 1)), int(at), 2);
            at += 2;
        } else {
            visit(char32_t(unit.unicode()), int(at), 1);
            ++at;
        }
    }
}

void appendCodePoint(QString &text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(char16_t(c));
    }
}

} // namespace

FoldedText fold(const QString &text)
{
    FoldedText folded;
    folded.text.reserve(text.size());
    folded.origin.reserve(std::size_t(text.size()));
    forEachCodePoint(text, [&](char32_t c, int at, int length) {
        const std::pair<int, int> range{at, at + length};
        if (c < 0x80) {
            folded.text += QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
            folded.origin.push_back(range);
            return;
        }
        if (c >= 0x4E00 && c <= 0x9FFF) {
            folded.text += QChar(char16_t(c));
            folded.origin.push_back(range);
            return;
        }
        const QString one = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC).toCaseFolded();
        folded.text += one;
        folded.origin.insert(folded.origin.end(), std::size_t(one.size()), range);
    });
    return folded;
}

QString indexTokens(const QString &foldedText)
{
    QString tokens;
    tokens.reserve(foldedText.size() * 4);
    char32_t previousIdeograph = 0;
    QString word;
    const auto separate = [&] {
        if (!tokens.isEmpty())
            tokens += QLatin1Char(' ');
    };
    // A word goes in whole and by its beginnings, so that a word being typed
    // ("qel") is one token to look up, not a range of them.
    const auto endWord = [&] {
        if (word.isEmpty())
            return;
        const qsizetype prefixes = std::min<qsizetype>(word.size() - 1, LongestWordPrefix);
        for (qsizetype length = 1; length <= prefixes; ++length) {
            if (word.at(length - 1).isHighSurrogate())
                continue;
            separate();
            tokens += QStringView(word).left(length);
        }
        separate();
        tokens += word;
        word.clear();
    };
    forEachCodePoint(foldedText, [&](char32_t c, int, int) {
        if (isIdeograph(c)) {
            endWord();
            separate();
            appendCodePoint(tokens, c);
            if (previousIdeograph) {
                tokens += QLatin1Char(' ');
                appendCodePoint(tokens, previousIdeograph);
                appendCodePoint(tokens, c);
            }
            previousIdeograph = c;
            return;
        }
        previousIdeograph = 0;
        if (isWordCharacter(c))
            appendCodePoint(word, c);
        else
            endWord();
    });
    endWord();
    return tokens;
}

namespace {

QString quoted(const QString &token)
{
    QString escaped = token;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The expression terms of one folded word; sets needsCheck when they can match
// without the word itself occurring.
QStringList wordTerms(const QString &word, bool &needsCheck)
{
    QStringList terms;
    std::vector<char32_t> ideographs;
    QString latin;
    int runs = 0;
    bool skipped = false;
    const auto endRun = [&] {
        if (ideographs.size() == 1) {
            QString one;
            appendCodePoint(one, ideographs.front());
            terms << quoted(one);
        }
        for (std::size_t i = 1; i < ideographs.size(); ++i) {
            QString pair;
            appendCodePoint(pair, ideographs[i - 1]);
            appendCodePoint(pair, ideographs[i]);
            terms << quoted(pair);
        }
        if (ideographs.size() > 2)
            needsCheck = true;
        if (!ideographs.empty())
            ++runs;
        ideographs.clear();
        // A run of letters is looked up as the start of a word of the text: the
        // word "Qelvio" is found by "qel" as it is typed. Beginnings longer than the
        // index keeps are looked up as a range of tokens.
        if (!latin.isEmpty()) {
            terms << (latin.size() > LongestWordPrefix ? quoted(latin) + QLatin1Char('*') : quoted(latin));
            ++runs;
        }
        latin.clear();
    };
    forEachCodePoint(word, [&](char32_t c, int, int) {
        if (isIdeograph(c)) {
            if (!latin.isEmpty())
                endRun();
            ideographs.push_back(c);
        } else if (isWordCharacter(c)) {
            if (!ideographs.empty())
                endRun();
            appendCodePoint(latin, c);
        } else {
            endRun();
            skipped = true;
        }
    });
    endRun();
    if (runs > 1 || skipped)
        needsCheck = true;
    return terms;
}

} // namespace

Query parseQuery(const QString &query)
{
    Query parsed;
    const QString folded = fold(query).text;
    QStringList terms;
    bool wordWithoutTerms = false;
    for (const QString &word : folded.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (parsed.words.contains(word))
            continue;
        parsed.words << word;
        const QStringList wordTerms_ = wordTerms(word, parsed.needsCheck);
        if (wordTerms_.isEmpty())
            wordWithoutTerms = true;
        terms << wordTerms_;
    }
    terms.removeDuplicates();
    // A word of punctuation alone has no token to look it up by; it is then only
    // checked in the notes the other words find.
    if (wordWithoutTerms)
        parsed.needsCheck = true;
    parsed.match = terms.join(QStringLiteral(" AND "));
    return parsed;
}

namespace {

bool isUnifiedIdeographs(const QString &word)
{
    for (const QChar c : word)
        if (c.unicode() < 0x4E00 || c.unicode() > 0x9FFF)
            return false;
    return true;
}

// Characters that fold into a unified ideograph: radicals, compatibility ideographs,
// and whatever lies beyond the basic plane.
bool holdsIdeographVariants(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xF900 && u <= 0xFAFF) || QChar::isSurrogate(u))
            return true;
    }
    return false;
}

} // namespace

bool containsWords(const QString &text, const QStringList &words)
{
    // A folded word found in the text as it is is found in the folded text too (folding
    // goes character by character); a word of unified ideographs is found nowhere else
    // when nothing in the text folds into one.
    bool foldingMatters = false;
    for (const QString &word : words) {
        if (text.contains(word))
            continue;
        if (!isUnifiedIdeographs(word))
            foldingMatters = true;
        else if (holdsIdeographVariants(text))
            foldingMatters = true;
        else
            return false;
    }
    return !foldingMatters || !findWords(text, words).empty();
}

std::vector<std::pair<int, int>> findWords(const QString &text, const QStringList &words)
{
    std::vector<std::pair<int, int>> ranges;
    if (words.isEmpty())
        return ranges;
    const FoldedText folded = fold(text);
    for (const QString &word : words) {
        const qsizetype at = folded.text.indexOf(word);
        if (at < 0 || word.isEmpty())
            return {};
        const std::size_t first = std::size_t(at);
        const std::size_t last = first + std::size_t(word.size()) - 1;
        ranges.emplace_back(folded.origin[first].first, folded.origin[last].second);
    }
    return ranges;
}

namespace {

// Below this a note is one line or a few words: deflate's codes for bytes above 0x7F
// are longer than the bytes, and its repeats need three bytes in a row, so it cannot
// win on a short Chinese text (and would set up its tables for nothing on every line).
constexpr qsizetype SmallestDeflated = 64;

Bytef *bytesOf(const char *data)
{
    return reinterpret_cast<Bytef *>(const_cast<char *>(data));
}

} // namespace

namespace {

// zlib's state takes a few hundred kilobytes to set up, more than deflating a note
// takes: every save deflates one, so each thread keeps one stream of each kind and
// resets it, which gives the same bytes as a new one.
class ZlibStreams
{
  public:
    ZlibStreams()
    {
        // The negative window size makes a raw stream: the row's id says whose text it
        // is and SQLite checks its pages, so a header and checksum would only cost six
        // bytes a note.
        m_deflating = deflateInit2(&m_deflate, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                                   Z_DEFAULT_STRATEGY) == Z_OK;
        m_inflating = inflateInit2(&m_inflate, -MAX_WBITS) == Z_OK;
    }
    ~ZlibStreams()
    {
        if (m_deflating)
            deflateEnd(&m_deflate);
        if (m_inflating)
            inflateEnd(&m_inflate);
    }
    ZlibStreams(const ZlibStreams &) = delete;
    ZlibStreams &operator=(const ZlibStreams &) = delete;

    // Null when zlib could not start (out of memory).
    z_stream *deflating() { return m_deflating && deflateReset(&m_deflate) == Z_OK ? &m_deflate : nullptr; }
    z_stream *inflating() { return m_inflating && inflateReset(&m_inflate) == Z_OK ? &m_inflate : nullptr; }

    static ZlibStreams &ofThisThread()
    {
        thread_local ZlibStreams streams;
        return streams;
    }

  private:
    z_stream m_deflate{};
    z_stream m_inflate{};
    bool m_deflating = false;
    bool m_inflating = false;
};

} // namespace

QByteArray deflated(const QByteArray &utf8)
{
    if (utf8.size() < SmallestDeflated)
        return {};
    z_stream *deflating = ZlibStreams::ofThisThread().deflating();
    if (!deflating)
        return {};
    z_stream &stream = *deflating;
    QByteArray packed(qsizetype(deflateBound(&stream, uLong(utf8.size()))), Qt::Uninitialized);
    stream.next_in = bytesOf(utf8.constData());
    stream.avail_in = uInt(utf8.size());
    stream.next_out = bytesOf(packed.data());
    stream.avail_out = uInt(packed.size());
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.truncate(qsizetype(stream.total_out));
    if (!finished || packed.size() >= utf8.size())
        return {};
    return packed;
}

std::optional<QByteArray> inflated(const QByteArray &bytes)
{
    z_stream *inflating = ZlibStreams::ofThisThread().inflating();
    if (!inflating)
        return std::nullopt;
    z_stream &stream = *inflating;
    // Chinese text deflates to about half its size: room for most at the first go.
    QByteArray utf8(bytes.size() * 3 + 64, Qt::Uninitialized);
    stream.next_in = bytesOf(bytes.constData());
    stream.avail_in = uInt(bytes.size());
    bool finished = false;
    for (;;) {
        stream.next_out = bytesOf(utf8.data()) + stream.total_out;
        stream.avail_out = uInt(utf8.size() - qsizetype(stream.total_out));
        const int result = inflate(&stream, Z_FINISH);
        if (result == Z_STREAM_END) {
            finished = stream.avail_in == 0;
            break;
        }
        // Z_FINISH asks for the whole stream at once: anything but a lack of room
        // is damage, and so is a stream that ends before its last block.
        if ((result != Z_BUF_ERROR && result != Z_OK) || stream.avail_out != 0)
            break;
        utf8.resize(utf8.size() * 2);
    }
    utf8.truncate(qsizetype(stream.total_out));
    if (!finished)
        return std::nullopt;
    return utf8;
}

} // namespace searchtext

} // namespace qelvio::store
