/*
 * Turns a note document's load and save failures into message boxes over the page, and gives
 * long-note editors their length limit with a notice when an insertion is cut. Both functions only
 * make connections, so the boxes appear later, whenever the document or editor emits its signal.
 */
#include "pages/DocumentReports.h"

#include "notes/NoteDocument.h"
#include "pages/richtext/RichNoteEdit.h"
#include "store/TDM.h"
#include "widgets/MessageBox.h"

#include <QWidget>

namespace qelvio::pages {

using namespace qelvio::notes;
using namespace qelvio::richtext;
using namespace qelvio::store;

void reportDocumentProblems(NoteDocument &document, QWidget *owner, const QString &pageName)
{
    // Connected with owner as the context object, so the handler stops running once the page is
    // destroyed.
    QObject::connect(
        &document, &NoteDocument::loadFailed, owner, [&document, owner, pageName](const QString &error) {
            if (!document.store().isOpen())
                return;
            qelvio::widgets::showError(
                owner, QStringLiteral("无法读取“%1”的笔记，该页暂时不能编辑。\n%2").arg(pageName, error));
        });
    QObject::connect(&document, &NoteDocument::unsavedNotes, owner, [owner, pageName](const QString &error) {
        qelvio::widgets::showError(
            owner, QStringLiteral("“%1”的笔记未能保存，请检查磁盘空间或数据文件夹的权限。\n%2")
                       .arg(pageName, error));
    });
}

void limitLongNote(qelvio::richtext::RichNoteEdit *editor)
{
    editor->setMaxLength(qelvio::richtext::RichNoteEdit::LongNoteMaxLength);
    // kept is the number of characters the editor actually inserted; the box shows it beside the
    // limit.
    QObject::connect(editor, &qelvio::richtext::RichNoteEdit::insertionCut, editor, [editor](int kept) {
        qelvio::widgets::showInformation(
            editor->window(), QStringLiteral("粘贴的内容太长：一篇记事最多 %1 字，只粘贴了前 %2 字。")
                                  .arg(qelvio::richtext::RichNoteEdit::LongNoteMaxLength)
                                  .arg(kept));
    });
}

} // namespace qelvio::pages
