#include "pages/richtext/RtfWriter.h"

#include "pages/richtext/KeptCharFormat.h"
#include "support/TextCodec.h"

#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace qelvio::richtext {

using namespace qelvio::support;

namespace {

// The kept properties of one run of text, as indexes into the tables.
struct RunProperties
{
    int font = -1;
    int halfPoints = -1;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Run
{
    QString text;
    RunProperties properties;
    bool paragraphEnd = false;
};

// How one character is written: its code page 936 bytes as \'hh escapes, but only
// when reading them back gives the same character (GBK and GB18030 differ in a handful
// of codes: the euro sign's single byte, some private-use characters); otherwise empty,
// and the character is written as \uN instead.
struct Escape
{
    char text[16];
    quint8 size = 0;
};

Escape escapeOf(char32_t codePoint)
{
    static const char digits[] = "0123456789abcdef";
    Escape escape;
    const QByteArray bytes = toCodePage936(codePoint);
    if (bytes.isEmpty() || bytes.size() > 4)
        return escape;
    bool ok = false;
    const QString back = fromGb18030(bytes, &ok);
    if (!ok || back != QString::fromUcs4(&codePoint, 1))
        return escape;
    for (const char byte : bytes) {
        escape.text[escape.size++] = '\\';
        escape.text[escape.size++] = '\'';
        escape.text[escape.size++] = digits[uchar(byte) >> 4];
        escape.text[escape.size++] = digits[uchar(byte) & 0xF];
    }
    return escape;
}

// A note is written at every keystroke, whole: a day plan of 100,000 Chinese
// characters must not ask the codec 100,000 times. Characters of the Basic
// Multilingual Plane are looked up in a table filled as they are first met.
const Escape &storableEscape(char32_t codePoint)
{
    struct Entry
    {
        Escape escape;
        bool known = false;
    };
    thread_local std::unique_ptr<Entry[]> plane;
    thread_local QHash<char32_t, Escape> beyond;
    if (codePoint < 0x10000) {
        if (!plane)
            plane = std::make_unique<Entry[]>(0x10000);
        Entry &entry = plane[codePoint];
        if (!entry.known) {
            entry.escape = escapeOf(codePoint);
            entry.known = true;
        }
        return entry.escape;
    }
    auto found = beyond.find(codePoint);
    if (found == beyond.end()) {
        if (beyond.size() > 4096)
            beyond.clear();
        found = beyond.insert(codePoint, escapeOf(codePoint));
    }
    return *found;
}

void appendHexByte(QByteArray &out, uchar byte)
{
    static const char digits[] = "0123456789abcdef";
    const char escape[] = {'\\', '\'', digits[byte >> 4], digits[byte & 0xF]};
    out.append(escape, 4);
}

void appendUnicodeUnit(QByteArray &out, char16_t unit)
{
    out += "\\u";
    out += QByteArray::number(int(qint16(unit)));
    out += '?';
}

// Text of a run or a font name. Every byte of a multi-byte character is written as
// \'hh: GBK trail bytes can be '\', '{' or '}', which must never appear bare.
void appendText(QByteArray &out, const QString &text, bool inFontTable)
{
    // Most characters take one byte or two escapes of four.
    out.reserve(out.size() + text.size() * 8 + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        char32_t codePoint = ch.unicode();
        bool pair = false;
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(ch, text.at(i + 1));
            pair = true;
        }
        if (codePoint == '\\' || codePoint == '{' || codePoint == '}') {
            out += '\\';
            out += char(codePoint);
        } else if (codePoint == ';' && inFontTable) {
            appendHexByte(out, ';');
        } else if (codePoint == '\t' && !inFontTable) {
            out += "\\tab ";
        } else if (codePoint == QChar::LineSeparator && !inFontTable) {
            out += "\\line ";
        } else if (codePoint >= 0x20 && codePoint < 0x7F) {
            out += char(codePoint);
        } else if (const Escape &escape = storableEscape(codePoint); codePoint >= 0x80 && escape.size > 0) {
            out.append(escape.text, escape.size);
        } else {
            appendUnicodeUnit(out, ch.unicode());
            if (pair)
                appendUnicodeUnit(out, text.at(i + 1).unicode());
        }
        if (pair)
            ++i;
    }
}

// Characters that stand for document structure or embedded objects, not text.
bool isStructureCharacter(QChar ch)
{
    return ch == QChar::ObjectReplacementCharacter || ch == QChar(0xFDD0) || ch == QChar(0xFDD1) ||
           ch == QChar::ParagraphSeparator;
}

class Collector
{
  public:
    explicit Collector(const QTextDocument &document)
        : m_defaultFamily(document.defaultFont().family()),
          m_defaultPoints(fontPointSize(document.defaultFont()))
    {
        if (m_defaultPoints <= 0)
            m_defaultPoints = 12;
    }

    RunProperties propertiesOf(const QTextCharFormat &format)
    {
        RunProperties properties;
        QString family = charFormatFamily(format);
        if (family.isEmpty())
            family = m_defaultFamily;
        properties.font = indexOf(m_fonts, family);
        const qreal points = charFormatPointSize(format);
        properties.halfPoints = qRound(storablePointSize(points > 0 ? points : m_defaultPoints) * 2);
        const QColor color = charFormatColor(format);
        properties.color = color.isValid() ? indexOf(m_colors, color.rgb()) + 1 : 0;
        properties.bold = charFormatBold(format);
        properties.italic = format.fontItalic();
        properties.underline = charFormatUnderline(format);
        return properties;
    }

    const QStringList &fonts() const { return m_fonts; }
    const QList<QRgb> &colors() const { return m_colors; }

  private:
    template <typename T> static int indexOf(QList<T> &list, const T &value)
    {
        const qsizetype index = list.indexOf(value);
        if (index >= 0)
            return int(index);
        list.append(value);
        return int(list.size() - 1);
    }

    QString m_defaultFamily;
    qreal m_defaultPoints;
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

void appendPropertyChanges(QByteArray &out, const RunProperties &now, RunProperties &current)
{
    const qsizetype before = out.size();
    if (now.font != current.font)
        out += "\\f" + QByteArray::number(now.font);
    if (now.halfPoints != current.halfPoints)
        out += "\\fs" + QByteArray::number(now.halfPoints);
    if (now.color != current.color)
        out += "\\cf" + QByteArray::number(now.color);
    if (now.bold != current.bold)
        out += now.bold ? "\\b" : "\\b0";
    if (now.italic != current.italic)
        out += now.italic ? "\\i" : "\\i0";
    if (now.underline != current.underline)
        out += now.underline ? "\\ul" : "\\ulnone";
    if (out.size() != before)
        out += ' ';
    current = now;
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &document)
{
    Collector collector(document);
    QList<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool blockHasText = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.removeIf(isStructureCharacter);
            if (text.isEmpty())
                continue;
            runs.append({text, collector.propertiesOf(fragment.charFormat()), false});
            blockHasText = true;
        }
        // An empty line keeps the format of its paragraph mark, which is what the
        // user types with after clicking into an empty note.
        Run end{QString(), {}, true};
        end.properties = blockHasText && !runs.isEmpty() ? runs.last().properties
                                                         : collector.propertiesOf(block.charFormat());
        runs.append(end);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    if (collector.fonts().isEmpty())
        out += "{\\f0\\fnil\\fcharset134 ;}";
    for (qsizetype i = 0; i < collector.fonts().size(); ++i) {
        // Every font is marked GB2312: the text bytes under any font are code page 936.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        appendText(out, collector.fonts().at(i), true);
        out += ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb rgb : collector.colors()) {
        out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
               "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
    }
    out += "}\r\n\\viewkind4\\uc1\\pard";

    RunProperties current;
    for (const Run &run : runs) {
        appendPropertyChanges(out, run.properties, current);
        if (run.paragraphEnd)
            out += "\\par\r\n";
        else
            appendText(out, run.text, false);
    }
    out += "}\r\n";
    return out;
}

} // namespace qelvio::richtext
