#pragma once
// How a note page tells the user about its documents' problems: a note that
// cannot be read, and notes that still cannot be saved when the page is about
// to be reloaded or left. Saves made while typing fail silently; the document
// keeps what they should have written.
#include <QString>

class QWidget;
namespace qelvio::notes {
class NoteDocument;
} // namespace qelvio::notes
namespace qelvio::richtext {
class RichNoteEdit;
} // namespace qelvio::richtext

namespace qelvio::pages {

// Shows message boxes over `owner` for `document`, naming the page
// ("桌面月历", ...). Load failures are not shown while the store is not open
// at all: the main window explains that once for every page.
void reportDocumentProblems(qelvio::notes::NoteDocument &document, QWidget *owner, const QString &pageName);

// Gives a long note (day plan, year note) its length limit and says, in a short box,
// when a paste or drop into it was cut there.
void limitLongNote(qelvio::richtext::RichNoteEdit *editor);

} // namespace qelvio::pages
