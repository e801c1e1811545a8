// Reads stored note values into a document. Values are RTF as our writer and common
// rich-edit controls write it; anything not starting with "{\rtf" is taken as plain
// text (UTF-8 when valid, otherwise GB18030). Only the kept character formats are
// read (font family, size, colour, bold, italic, underline). The reader never fails:
// damaged input gives whatever text could be recovered, in time linear in its size.
#pragma once

#include <QByteArray>
#include <QString>

class QTextCursor;
class QTextDocument;

namespace qelvio::richtext {

class RtfReader
{
  public:
    // Replaces the document's content with the value. The document's default font
    // and undo settings are left alone.
    static void load(QTextDocument &document, const QByteArray &value);

    // Inserts the value at the cursor (replacing its selection), as pasting does.
    static void insert(QTextCursor &cursor, const QByteArray &value);

    // The text of the value as an editor holding it gives it (toPlainText), for the
    // search index.
    static QString plainText(const QByteArray &value);

    // Whether the value is an RTF document (after optional white space).
    static bool isRtf(const QByteArray &value);

    // Groups nested deeper than this are read as part of their enclosing group.
    static constexpr int kMaximumGroupDepth = 200;
};

} // namespace qelvio::richtext
