/*
 * Turns a QTextDocument into a flat list of RunSummary values and back again. summarize walks each
 * block fragment by fragment, fills an unset family or size with the document default, and joins
 * neighbouring fragments whose formats compare equal. build reverses this, so a list from
 * summarize can be passed straight to build. PrintTo lets gtest print a run readably when a
 * comparison fails.
 */
#include "tests/richtext/DocumentSummary.h"

#include "pages/richtext/KeptCharFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// Prints the quoted text, family, size and colour, then " b", " i" and " u" only for the flags
// that are set.
void PrintTo(const RunSummary &run, std::ostream *out)
{
    *out << '"' << run.text.toStdString() << "\" " << run.family.toStdString() << ' ' << run.points << "pt "
         << run.color.toStdString() << (run.bold ? " b" : "") << (run.italic ? " i" : "")
         << (run.underline ? " u" : "");
}

QList<RunSummary> summarize(const QTextDocument &document)
{
    QList<RunSummary> runs;
    const QString defaultFamily = document.defaultFont().family();
    const double defaultPoints = qelvio::richtext::fontPointSize(document.defaultFont());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A "\n" run goes between blocks and never before the first one, so a one-paragraph
        // document has no break runs.
        if (block != document.begin())
            runs.append(RunSummary(QStringLiteral("\n")));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            RunSummary run;
            run.text = it.fragment().text();
            run.family = qelvio::richtext::charFormatFamily(format);
            if (run.family.isEmpty())
                run.family = defaultFamily;
            run.points = qelvio::richtext::charFormatPointSize(format);
            // A size of zero or less counts as unset and takes the default font's size.
            if (run.points <= 0)
                run.points = defaultPoints;
            const QColor color = qelvio::richtext::charFormatColor(format);
            // An invalid colour becomes an empty string, matching the header's "empty for the
            // default colour".
            run.color = color.isValid() ? color.name() : QString();
            run.bold = qelvio::richtext::charFormatBold(format);
            run.italic = format.fontItalic();
            run.underline = qelvio::richtext::charFormatUnderline(format);
            RunSummary withoutText = run;
            withoutText.text.clear();
            // Formats are compared with the text cleared, and a run never joins a "\n" run. For
            // example, fragments "ab" and "c" with equal formats become one run "abc".
            if (!runs.isEmpty() && runs.last().text != QStringLiteral("\n")) {
                RunSummary previous = runs.last();
                previous.text.clear();
                if (previous == withoutText) {
                    runs.last().text += run.text;
                    continue;
                }
            }
            runs.append(run);
        }
    }
    return runs;
}

void build(QTextDocument &document, const QList<RunSummary> &runs)
{
    document.clear();
    QTextCursor cursor(&document);
    for (const RunSummary &run : runs) {
        if (run.text == QStringLiteral("\n")) {
            cursor.insertBlock();
            continue;
        }
        QTextCharFormat format;
        // An empty family, a size of 0 or an empty colour leaves that property unset, so the
        // document default applies; a run that is not bold leaves the weight unset.
        if (!run.family.isEmpty())
            format.setFontFamilies({run.family});
        if (run.points > 0)
            format.setFontPointSize(run.points);
        if (!run.color.isEmpty())
            format.setForeground(QColor(run.color));
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        format.setFontItalic(run.italic);
        format.setFontUnderline(run.underline);
        cursor.insertText(run.text, format);
    }
}
