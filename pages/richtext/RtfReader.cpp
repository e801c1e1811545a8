#include "pages/richtext/RtfReader.h"

#include "pages/richtext/KeptCharFormat.h"
#include "support/TextCodec.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <memory>

namespace qelvio::richtext {

using namespace qelvio::support;

namespace {

// Letters past this count are still read but not kept, so a long run of letters cannot grow the
// word without bound.
constexpr int kMaximumControlWordLength = 32;
constexpr int kMaximumUnicodeSkip = 16;
constexpr int kGbkCodePage = 936;
constexpr int kWesternCodePage = 1252;

enum class Destination {
    Text,
    FontTable,
    ColorTable,
    Skip,
};

// The character properties a group sets. Equality decides when a new run must start.
struct CharState
{
    int font = -1; // -1: the default font (\deff)
    // 0 sets no size, leaving it to the default font.
    int halfPoints = 0;
    // An index into m_colors; an index that is out of range or names an invalid entry sets no
    // colour.
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharState &) const = default;
};

struct GroupState
{
    Destination destination = Destination::Text;
    CharState chars;
    int unicodeSkip = 1;
    bool ignorablePending = false; // "\*" seen, waiting for the destination's word
    bool alternatives = false;     // inside \upr: only the \ud alternative is read
};

struct FontEntry
{
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Maps an \fcharset value to a code page. Values not listed give 0, which makes the font use the
// document's code page.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
    case 2:
        return kWesternCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return kGbkCodePage;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

// Any code page not listed becomes windows-1252, and decode falls back to Latin-1 when a codec is
// unavailable.
QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1361:
        return "johab";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        if ((codePage >= 1250 && codePage <= 1258) || codePage == 874)
            return "windows-" + QByteArray::number(codePage);
        return "windows-1252";
    }
}

bool isGbkCodePage(int codePage)
{
    // These code pages go to fromGb18030 instead of a QStringDecoder.
    return codePage == kGbkCodePage || codePage == 54936 || codePage == 20936;
}

// Characters the document keeps for its own structure, never taken from a value.
bool isForbiddenCharacter(QChar ch)
{
    // Line ends and paragraph separators are dropped because only \par, an escaped line break or
    // similar words may start a paragraph.
    return ch.unicode() == 0 || ch == u'\r' || ch == u'\n' || ch == QChar::ParagraphSeparator ||
           ch == QChar::ObjectReplacementCharacter || ch == QChar(0xFDD0) || ch == QChar(0xFDD1);
}

// Pairs surrogates that belong together and replaces lone ones, which would otherwise
// reach the layout and the encoder as broken characters.
QString withSoundSurrogates(const QString &text)
{
    // Example: a high surrogate followed by "a" becomes U+FFFD then "a". A proper pair is copied
    // as both units.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += ch;
            result += text.at(++i);
        } else if (ch.isSurrogate()) {
            result += QChar(QChar::ReplacementCharacter);
        } else {
            result += ch;
        }
    }
    return result;
}

class Parser
{
  public:
    Parser(QTextCursor &cursor, const QByteArray &data) : m_cursor(cursor), m_data(data) {}

    void run()
    {
        // Anything before the first brace is ignored.
        qsizetype start = m_data.indexOf('{');
        if (start < 0)
            return;
        m_position = start;
        // Parsing stops when the outermost group closes, so bytes after its brace are never read.
        while (m_position < m_data.size() && !m_finished) {
            const char ch = m_data.at(m_position);
            switch (ch) {
            case '{':
                ++m_position;
                openGroup();
                break;
            case '}':
                ++m_position;
                closeGroup();
                break;
            case '\\':
                ++m_position;
                readControl();
                break;
            // Raw line breaks are only layout of the RTF source, not content.
            case '\r':
            case '\n':
                ++m_position;
                break;
            default:
                ++m_position;
                // true marks a bare byte, the only kind that can end a table entry.
                textByte(uchar(ch), true);
                break;
            }
        }
        finish();
    }

  private:
    GroupState &top() { return m_groups.last(); }
    const GroupState &top() const { return m_groups.last(); }

    void openGroup()
    {
        // Pending bytes are decoded before the group changes, because the new group may select
        // another font and so another code page.
        flushBytes();
        m_skipRemaining = 0;
        // Past kMaximumGroupDepth only a counter grows, and matching closing braces are consumed
        // against it, so deep nesting cannot grow the stack. Words and text inside such groups act
        // on the deepest tracked group.
        if (m_groups.size() >= RtfReader::kMaximumGroupDepth) {
            ++m_overflowDepth;
            return;
        }
        // A child starts as a copy of its parent, so formatting and destination carry inward and
        // are dropped when it closes. A pending \* never carries inward.
        GroupState child = m_groups.isEmpty() ? GroupState() : top();
        child.ignorablePending = false;
        if (child.alternatives) {
            child.destination = Destination::Skip;
            child.alternatives = false;
        }
        m_groups.append(child);
    }

    void closeGroup()
    {
        flushBytes();
        m_skipRemaining = 0;
        if (m_overflowDepth > 0) {
            --m_overflowDepth;
            return;
        }
        // A closing brace with no open group ends parsing.
        if (m_groups.isEmpty()) {
            m_finished = true;
            return;
        }
        const Destination closing = top().destination;
        // Closing the font table finishes an entry that lacked its semicolon. The colour table
        // does so only when components were read after the last semicolon, so a trailing ';' does
        // not add a second entry.
        if (closing == Destination::FontTable)
            finishFontEntry();
        if (closing == Destination::ColorTable && m_colorStarted)
            finishColorEntry();
        m_groups.removeLast();
        // Closing the outermost group ends parsing.
        if (m_groups.isEmpty())
            m_finished = true;
    }

    void readControl()
    {
        if (m_position >= m_data.size())
            return;
        const char first = m_data.at(m_position);
        if (isLetter(first)) {
            readControlWord();
            return;
        }
        ++m_position;
        // \'hh reads up to two hex digits; with none it yields nothing. The byte is not bare, so
        // an escaped ';' stays part of a font name.
        if (first == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && m_position < m_data.size()) {
                const int digit = hexValue(m_data.at(m_position));
                if (digit < 0)
                    break;
                value = value * 16 + digit;
                ++digits;
                ++m_position;
            }
            if (digits > 0)
                textByte(uchar(value), false);
            return;
        }
        flushBytes();
        if (m_groups.isEmpty())
            return;
        if (first == '*') {
            top().ignorablePending = true;
            return;
        }
        if (consumeSkip())
            return;
        switch (first) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are literal text bytes.
            textByte(uchar(first), false);
            break;
        case '~':
            appendUnicode(QString(QChar(QChar::Nbsp)));
            break;
        case '_':
            appendUnicode(QString(QChar(0x2011)));
            break;
        case '\t':
            appendUnicode(QStringLiteral("\t"));
            break;
        // A backslash before a line break is a paragraph, like \par.
        case '\r':
        case '\n':
            paragraph();
            break;
        default:
            break; // \- optional hyphen, \: index entry, unknown symbols
        }
    }

    void readControlWord()
    {
        QByteArray word;
        while (m_position < m_data.size() && isLetter(m_data.at(m_position))) {
            if (word.size() < kMaximumControlWordLength)
                word += m_data.at(m_position);
            ++m_position;
        }
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        // A hyphen is a sign only when a digit follows; otherwise it is left to be read as text.
        if (m_position < m_data.size() && m_data.at(m_position) == '-' && m_position + 1 < m_data.size() &&
            isDigit(m_data.at(m_position + 1))) {
            negative = true;
            ++m_position;
        }
        while (m_position < m_data.size() && isDigit(m_data.at(m_position))) {
            hasParameter = true;
            if (parameter < (qint64(1) << 32))
                parameter = parameter * 10 + (m_data.at(m_position) - '0');
            ++m_position;
        }
        if (negative)
            parameter = -parameter;
        const int value = int(std::clamp<qint64>(parameter, INT_MIN, INT_MAX));
        // One space after a control word is its delimiter and is consumed.
        if (m_position < m_data.size() && m_data.at(m_position) == ' ')
            ++m_position;
        flushBytes();
        controlWord(word, hasParameter, value);
    }

    void controlWord(const QByteArray &word, bool hasParameter, int value)
    {
        // \bin is handled before anything else, even in skipped groups, so its bytes are always
        // stepped over; the step is bounded by the data left.
        if (word == "bin") {
            // Binary data is never text; its length must be honoured so its bytes are
            // not parsed as braces.
            if (hasParameter && value > 0)
                m_position += std::min<qsizetype>(value, m_data.size() - m_position);
            return;
        }
        if (m_groups.isEmpty())
            return;
        GroupState &group = top();
        const bool ignorable = std::exchange(group.ignorablePending, false);
        if (word == "ud" && m_groups.size() >= 2 && m_groups.at(m_groups.size() - 2).alternatives) {
            group.destination = m_groups.at(m_groups.size() - 2).destination;
            return;
        }
        if (group.destination == Destination::Skip)
            return;
        if (ignorable || isSkippedDestination(word)) {
            group.destination = Destination::Skip;
            return;
        }
        if (consumeSkip())
            return;
        if (word == "fonttbl") {
            group.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            group.destination = Destination::ColorTable;
            m_colorStarted = false;
            return;
        }
        if (word == "upr") {
            group.alternatives = true;
            return;
        }
        if (word == "uc") {
            group.unicodeSkip = std::clamp(value, 0, kMaximumUnicodeSkip);
            return;
        }
        if (word == "u") {
            unicodeCharacter(value);
            return;
        }
        // Code page and default font words apply in any destination that is not skipped.
        if (documentWord(word, hasParameter, value))
            return;
        switch (group.destination) {
        case Destination::FontTable:
            fontTableWord(word, value);
            break;
        case Destination::ColorTable:
            colorTableWord(word, value);
            break;
        case Destination::Text:
            textWord(word, hasParameter, value);
            break;
        case Destination::Skip:
            break;
        }
    }

    bool documentWord(const QByteArray &word, bool hasParameter, int value)
    {
        if (word == "ansicpg") {
            if (hasParameter && value > 0)
                m_documentCodePage = value;
        } else if (word == "ansi") {
            m_documentCodePage = kWesternCodePage;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else if (word == "deff") {
            // \deff without a number selects font 0.
            m_defaultFont = value;
        } else {
            return false;
        }
        return true;
    }

    static bool isSkippedDestination(const QByteArray &word)
    {
        static const QSet<QByteArray> words = {
            "stylesheet",
            "info",
            "pict",
            "object",
            "objdata",
            "header",
            "headerl",
            "headerr",
            "headerf",
            "footer",
            "footerl",
            "footerr",
            "footerf",
            "footnote",
            "annotation",
            "listtable",
            "listoverridetable",
            "revtbl",
            "rsidtbl",
            "fldinst",
            "xe",
            "tc",
            "bkmkstart",
            "bkmkend",
            "private",
            "themedata",
            "colorschememapping",
            "datastore",
            "latentstyles",
            "xmlnstbl",
            "pgdsctbl",
            "generator",
            "filetbl",
            "pn",
            "shp",
            "shppict",
            "nonshppict",
            "template",
            "docvar",
            "userprops",
            "ftnsep",
            "ftnsepc",
            "ftncn",
            "aftnsep",
            "aftnsepc",
            "aftncn",
            "atnid",
            "atnauthor",
            "atnref",
            "atrfstart",
            "atrfend",
            "mmathPr",
            "fchars",
            "lchars",
            "nonesttables",
            "nesttableprops",
            "blipuid",
            "password",
            "passwordhash",
            "protusertbl",
            "wgrffmtfilter",
            "pgptbl",
            "fname",
            "panose",
            "falt",
            "title",
            "author",
            "operator",
            "keywords",
            "comment",
            "subject",
            "doccomm",
            "hlinkbase",
        };
        return words.contains(word);
    }

    void fontTableWord(const QByteArray &word, int value)
    {
        // \fN starts a new entry, finishing the previous one if its semicolon was missing. The
        // code page resets to 0, so the entry follows the document's code page until \fcharset or
        // \cpg sets one.
        if (word == "f") {
            finishFontEntry();
            m_fontStarted = true;
            m_fontIndex = value;
            m_fontCodePage = 0;
        } else if (word == "fcharset") {
            m_fontCodePage = codePageOfCharset(value);
        } else if (word == "cpg") {
            if (value > 0)
                m_fontCodePage = value;
        }
    }

    void colorTableWord(const QByteArray &word, int value)
    {
        // Components are clamped to 0 to 255. Any red, green or blue word marks the entry as set.
        const int component = std::clamp(value, 0, 255);
        if (word == "red")
            m_color.setRed(component);
        else if (word == "green")
            m_color.setGreen(component);
        else if (word == "blue")
            m_color.setBlue(component);
        else
            return;
        m_colorStarted = true;
    }

    void textWord(const QByteArray &word, bool hasParameter, int value)
    {
        CharState &chars = top().chars;
        // A toggle word without a number, or with a nonzero one, turns the property on; \b0 turns
        // it off.
        const bool on = !hasParameter || value != 0;
        // Sections, table rows and page breaks all become paragraph breaks, and cells become tabs,
        // so a table reads as tab-separated lines.
        if (word == "par" || word == "sect" || word == "row" || word == "page" || word == "nestrow") {
            paragraph();
        } else if (word == "line") {
            appendUnicode(QString(QChar(QChar::LineSeparator)));
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            appendUnicode(QStringLiteral("\t"));
        } else if (word == "plain") {
            // Resets to no font, size, colour or emphasis; font -1 then means the \deff font.
            chars = CharState();
        } else if (word == "f") {
            chars.font = hasParameter ? value : -1;
        } else if (word == "fs") {
            // Half points are clamped into range, and \fs0 or a negative value clears the size.
            // Example: \fs5000 becomes 3276, that is 1638 points.
            chars.halfPoints = value > 0 ? std::clamp(value, kMinimumHalfPoints, kMaximumHalfPoints) : 0;
        } else if (word == "cf") {
            chars.color = value;
        } else if (word == "b") {
            chars.bold = on;
        } else if (word == "i") {
            chars.italic = on;
        } else if (word == "ulnone") {
            chars.underline = false;
        } else if (word.startsWith("ul") && isUnderlineWord(word)) {
            chars.underline = on;
        } else if (const char16_t special = specialCharacter(word)) {
            appendUnicode(QString(QChar(special)));
        }
    }

    static bool isUnderlineWord(const QByteArray &word)
    {
        static const QSet<QByteArray> words = {
            "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
            "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
            "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
        };
        return words.contains(word);
    }

    static char16_t specialCharacter(const QByteArray &word)
    {
        static const QHash<QByteArray, char16_t> characters = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},   {"zwj", 0x200D},       {"zwnj", 0x200C},
            {"zwbo", 0x200B},    {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
        };
        return characters.value(word, 0);
    }

    // One byte of text, either written as it is or as \'hh. Only a bare ';' ends a
    // table entry: \'3b is part of a name.
    void textByte(uchar byte, bool bare)
    {
        if (m_groups.isEmpty())
            return;
        switch (top().destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (consumeSkip())
                return;
            if (bare && byte == ';')
                finishFontEntry();
            else if (m_fontStarted)
                m_fontBytes += char(byte);
            return;
        case Destination::ColorTable:
            // Colour table text other than a bare ';' carries nothing.
            if (bare && byte == ';')
                finishColorEntry();
            return;
        case Destination::Text:
            if (consumeSkip())
                return;
            // Bytes wait so that a multi-byte character spread over several \'hh escapes is
            // decoded in one piece.
            m_pendingBytes += char(byte);
            return;
        }
    }

    // After \uN the next \ucN characters are the fallback for readers without
    // Unicode; a brace ends the fallback early.
    bool consumeSkip()
    {
        if (m_skipRemaining <= 0)
            return false;
        --m_skipRemaining;
        return true;
    }

    void unicodeCharacter(int value)
    {
        const int skip = top().unicodeSkip;
        QString text;
        if (value < 0 && value >= -32768)
            text = QChar(char16_t(value + 65536));
        else if (value >= 0 && value <= 0xFFFF)
            text = QChar(char16_t(value));
        else if (value > 0xFFFF && value <= 0x10FFFF) {
            const char32_t codePoint = char32_t(value);
            text = QString::fromUcs4(&codePoint, 1);
        } else
            text = QChar(QChar::ReplacementCharacter);
        appendUnicode(text);
        // The skip count is set after the character, so the fallback starts right after this word.
        m_skipRemaining = skip;
    }

    void appendUnicode(const QString &text)
    {
        if (m_groups.isEmpty())
            return;
        if (top().destination == Destination::FontTable) {
            // Pending name bytes are decoded first so the Unicode character lands after them in
            // the name.
            m_fontName += decode(std::exchange(m_fontBytes, {}), fontCodePageFor(m_fontCodePage));
            m_fontName += text;
        } else if (top().destination == Destination::Text) {
            appendText(text);
        }
    }

    void finishFontEntry()
    {
        if (!m_fontStarted)
            return;
        m_fontName += decode(std::exchange(m_fontBytes, {}), fontCodePageFor(m_fontCodePage));
        // Entries are keyed by their \fN number, so a repeated number replaces the earlier entry.
        m_fonts.insert(m_fontIndex, {m_fontName.trimmed(), m_fontCodePage});
        m_fontName.clear();
        m_fontStarted = false;
    }

    void finishColorEntry()
    {
        // An entry with no components is stored as an invalid colour, which formatOf treats as no
        // colour; later indices stay aligned.
        m_colors.append(m_colorStarted ? m_color : QColor());
        m_color = QColor(0, 0, 0);
        m_colorStarted = false;
    }

    int fontCodePageFor(int entryCodePage) const
    {
        return entryCodePage > 0 ? entryCodePage : m_documentCodePage;
    }

    int currentFontIndex(const CharState &chars) const
    {
        return chars.font >= 0 ? chars.font : m_defaultFont;
    }

    int currentCodePage() const
    {
        // Text is decoded with the code page of the current font's entry, or the document's code
        // page when the font is not in the table or has none.
        const auto font = m_fonts.constFind(currentFontIndex(top().chars));
        return fontCodePageFor(font != m_fonts.constEnd() ? font->codePage : 0);
    }

    QString decode(const QByteArray &bytes, int codePage)
    {
        if (bytes.isEmpty())
            return {};
        if (isGbkCodePage(codePage))
            return fromGb18030(bytes);
        // One decoder per code page is created on first use and reused. Being stateless, each
        // flush decodes on its own.
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end()) {
            auto decoder = std::make_unique<QStringDecoder>(codecName(codePage).constData(),
                                                            QStringConverter::Flag::Stateless);
            if (!decoder->isValid())
                decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
            found = m_decoders.emplace(codePage, std::move(decoder)).first;
        }
        return found->second->decode(bytes);
    }

    void flushBytes()
    {
        if (m_pendingBytes.isEmpty() || m_groups.isEmpty())
            return;
        appendText(decode(std::exchange(m_pendingBytes, {}), currentCodePage()));
    }

    void appendText(QString text)
    {
        text.removeIf(isForbiddenCharacter);
        if (text.isEmpty())
            return;
        const CharState &chars = top().chars;
        // A change of character state commits the run first, so each insertText carries exactly
        // one format.
        if (!m_run.isEmpty() && !(chars == m_runChars))
            commitRun();
        m_runChars = chars;
        m_run += text;
    }

    void commitRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(withSoundSurrogates(m_run), formatOf(m_runChars));
        m_run.clear();
        m_blockHasText = true;
        m_lastWasParagraph = false;
    }

    void paragraph()
    {
        commitRun();
        const QTextCharFormat format = formatOf(top().chars);
        // An empty paragraph gets the format on its paragraph mark, so an empty line keeps its
        // font and size.
        if (!m_blockHasText && m_cursor.block().length() == 1)
            m_cursor.setBlockCharFormat(format);
        m_cursor.insertBlock(QTextBlockFormat(), format);
        m_blockHasText = false;
        m_lastWasParagraph = true;
    }

    QTextCharFormat formatOf(const CharState &chars) const
    {
        QTextCharFormat format;
        const auto font = m_fonts.constFind(currentFontIndex(chars));
        if (font != m_fonts.constEnd() && !font->name.isEmpty())
            format.setFontFamilies({font->name});
        if (chars.halfPoints > 0)
            format.setFontPointSize(chars.halfPoints / 2.0);
        // Colour indices outside the table set no colour.
        if (chars.color >= 0 && chars.color < m_colors.size() && m_colors.at(chars.color).isValid())
            format.setForeground(m_colors.at(chars.color));
        if (chars.bold)
            format.setFontWeight(QFont::Bold);
        if (chars.italic)
            format.setFontItalic(true);
        if (chars.underline)
            format.setFontUnderline(true);
        return format;
    }

    // Example: "{\rtf1 a\par}" inserts "a" and a break, then removes the break, leaving a single
    // paragraph "a".
    void finish()
    {
        if (!m_groups.isEmpty())
            flushBytes();
        commitRun();
        // The last \par is the note's final paragraph mark, not an empty line after it.
        if (m_lastWasParagraph)
            m_cursor.deletePreviousChar();
    }

    static bool isLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
    static bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
    static int hexValue(char ch)
    {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        return -1;
    }

    QTextCursor &m_cursor;
    const QByteArray &m_data;
    qsizetype m_position = 0;
    bool m_finished = false;

    QList<GroupState> m_groups;
    int m_overflowDepth = 0;
    int m_skipRemaining = 0;

    int m_documentCodePage = kWesternCodePage;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    bool m_fontStarted = false;
    int m_fontIndex = 0;
    int m_fontCodePage = 0;
    QByteArray m_fontBytes;
    QString m_fontName;

    QList<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorStarted = false;

    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;

    QByteArray m_pendingBytes;
    QString m_run;
    CharState m_runChars;
    bool m_blockHasText = false;
    bool m_lastWasParagraph = false;
};

qsizetype firstSignificantByte(const QByteArray &value)
{
    // Skips a UTF-8 byte-order mark, then spaces, tabs and line breaks.
    qsizetype position = value.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (position < value.size() && (value.at(position) == ' ' || value.at(position) == '\t' ||
                                       value.at(position) == '\r' || value.at(position) == '\n'))
        ++position;
    return position;
}

QString plainTextOf(const QByteArray &value)
{
    QByteArray bytes = value.startsWith("\xEF\xBB\xBF") ? value.mid(3) : value;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // If any byte is invalid UTF-8, the whole value is decoded with fromGb18030 instead.
    if (utf8.hasError())
        text = fromGb18030(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return withSoundSurrogates(text);
}

void insertPlainText(QTextCursor &cursor, const QByteArray &value)
{
    QString text = plainTextOf(value);
    // Line feeds are kept here, so each line of plain text becomes its own paragraph when
    // inserted.
    text.removeIf([](QChar ch) {
        return ch.unicode() == 0 || ch == QChar::ObjectReplacementCharacter || ch == QChar(0xFDD0) ||
               ch == QChar(0xFDD1);
    });
    cursor.insertText(text);
}

} // namespace

bool RtfReader::isRtf(const QByteArray &value)
{
    // The value counts as RTF only if it starts with "{\rtf" after the skipped bytes.
    return value.mid(firstSignificantByte(value), 5) == "{\\rtf";
}

void RtfReader::insert(QTextCursor &cursor, const QByteArray &value)
{
    // The selection is replaced, and the whole insertion forms one edit block.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (isRtf(value)) {
        Parser parser(cursor, value);
        parser.run();
    } else {
        insertPlainText(cursor, value);
    }
    cursor.endEditBlock();
}

void RtfReader::load(QTextDocument &document, const QByteArray &value)
{
    // The document is emptied before anything is inserted.
    document.clear();
    QTextCursor cursor(&document);
    insert(cursor, value);
}

QString RtfReader::plainText(const QByteArray &value)
{
    // The value is read through the same load the editor uses, so the plain text matches the
    // loaded content.
    QTextDocument document;
    load(document, value);
    return document.toPlainText();
}

} // namespace qelvio::richtext
