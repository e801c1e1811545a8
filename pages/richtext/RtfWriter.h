// Writes a note document as RTF in code page 936, the stored form of every rich-text
// note: font and colour tables, sizes in half points, bold, italic, underline, text as
// \'hh bytes and \uN for characters code page 936 lacks. The output depends only on
// the document, so saving an unchanged note writes the same bytes.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace qelvio::richtext {

class RtfWriter
{
  public:
    // The whole document as one RTF document. An empty document still gives a short,
    // valid RTF document.
    static QByteArray write(const QTextDocument &document);
};

} // namespace qelvio::richtext
