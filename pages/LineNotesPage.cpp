/*
 * Builds the shared sheet of a line-notes page: a white panel holding the ruling, 42 one-line
 * fields and a white cover over the gap between the columns, and ties the fields to the line sheet
 * document. Loading settles any pending save first, fills the fields with change notifications
 * suppressed, and unlocks them only if the load succeeded. A field's change or leaving goes to the
 * subclass hooks, which take the field into the document and save it when the save switch is on;
 * the colour command follows the same route.
 */
#include "pages/LineNotesPage.h"

#include "pages/DocumentReports.h"
#include "pages/LineNoteEdit.h"
#include "pages/RuledSheet.h"

#include "widgets/Dialogs.h"
#include "widgets/FocusFrame.h"
#include <QEvent>

namespace qelvio::pages {

using namespace qelvio::widgets;
using namespace qelvio::notes;
using namespace qelvio::store;

namespace {
QFont fieldFont()
{
    QFont font(QStringLiteral("verdana"));
    font.setPixelSize(13); // 10 points at 96 dots per inch
    return font;
}

void makeWhite(QWidget *widget)
{
    // Window and Base are both set white, so neither the background nor the field's text area
    // shows another colour.
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    widget->setPalette(colours);
}
} // namespace

LineNotesPage::LineNotesPage(TDM &database, LineSheetDocument::Sheet sheet, const Names &names,
                             QWidget *parent)
    : NotePage(parent), m_document(new LineSheetDocument(database, sheet, this))
{
    setObjectName(names.page);
    reportDocumentProblems(*m_document, this, names.pageTitle);
    m_panel = new QWidget(this);
    m_panel->setObjectName(names.panel);
    makeWhite(m_panel);
    m_ruling = new RuledSheet(m_panel);
    m_ruling->setObjectName(names.ruling);
    // The page's notes as the user calls them: "一般记事", "日历记事".
    const QString lineNotesTitle = names.pageTitle.endsWith(QStringLiteral("记事"))
                                       ? names.pageTitle
                                       : names.pageTitle + QStringLiteral("记事");
    for (int index = 0; index < FieldCount; ++index) {
        auto *field = new LineNoteEdit(m_panel);
        field->setObjectName(names.fieldPrefix + QString::number(index + 1));
        // Gives, for example, "一般记事 第3行" for the third field.
        field->setAccessibleName(QStringLiteral("%1 第%2行").arg(lineNotesTitle, QString::number(index + 1)));
        field->setFrame(false);
        showFocusFrame(field);
        field->setFont(fieldFont());
        makeWhite(field);
        // The filter is what lets eventFilter see the fields' focus loss.
        field->installEventFilter(this);
        // textChanged also fires for setText during a load, hence the filling guard below.
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            // Filling the fields from the document is not a change of them.
            if (!m_filling)
                fieldChanged(field);
        });
        m_fields[size_t(index)] = field;
    }
    // Tab moves in field-number order, across a line from left to right and then down.
    for (int index = 1; index < FieldCount; ++index)
        QWidget::setTabOrder(m_fields[size_t(index - 1)], m_fields[size_t(index)]);
    m_gapCover = new QWidget(m_panel);
    m_gapCover->setObjectName(names.gapCover);
    makeWhite(m_gapCover);
    // Nothing is editable until a load has given the fields a key.
    setEditable(false);
}

LineNotesPage::~LineNotesPage()
{
    // The fields outlive this part of the page while the widget base deletes them;
    // their last focus and change notifications must not reach a page that is gone.
    for (LineNoteEdit *field : m_fields) {
        // Removes every connection whose receiver is this page, including the change lambda, whose
        // context object is the page.
        field->disconnect(this);
        field->removeEventFilter(this);
    }
}

LineNoteEdit *LineNotesPage::focusedField() const
{
    for (LineNoteEdit *field : m_fields) {
        if (field->hasFocus())
            return field;
    }
    return nullptr;
}

LineNotes LineNotesPage::fieldNotes() const
{
    LineNotes notes;
    for (int index = 0; index < FieldCount; ++index) {
        // Index i of the result is field i + 1.
        notes.texts[size_t(index)] = m_fields[size_t(index)]->text();
        notes.colours[size_t(index)] = m_fields[size_t(index)]->colourValue();
    }
    return notes;
}

QWidget *LineNotesPage::firstField() const
{
    return m_fields[0];
}

void LineNotesPage::setEditable(bool editable)
{
    for (LineNoteEdit *field : m_fields)
        field->setReadOnly(!editable);
}

bool LineNotesPage::settlePendingSave()
{
    return m_document->settle();
}

void LineNotesPage::fillFields()
{
    // While set, every textChanged from the fill is ignored, so loading writes nothing into the
    // document.
    m_filling = true;
    for (int index = 0; index < FieldCount; ++index) {
        LineNoteEdit *field = m_fields[size_t(index)];
        const LineNote &note = m_document->note(index);
        // setText also clears the field's undo history, so undo can never bring
        // back what another key's notes held.
        field->setText(note.text);
        field->setCursorPosition(0);
        field->setColourValue(note.colour);
    }
    m_filling = false;
}

bool LineNotesPage::loadUnder(const QString &key)
{
    // A save that still fails keeps the current key, fields and switch as they are.
    if (!settlePendingSave())
        return false;
    // Stays off after a failed load, so later edits are not saved until a load succeeds.
    m_ready = false;
    const bool loaded = m_document->load(key);
    fillFields();
    // On failure the fields show what the document holds after its failed load and stay read-only.
    setEditable(loaded);
    m_ready = loaded;
    return loaded;
}

void LineNotesPage::takeField(LineNoteEdit *field)
{
    // The field must be one of this page's; its place in m_fields is its 0-based line index.
    const int index = int(std::find(m_fields.begin(), m_fields.end(), field) - m_fields.begin());
    m_document->setNote(index, {field->text(), field->colourValue()});
}

void LineNotesPage::saveFields()
{
    m_document->save();
}

void LineNotesPage::colourCommand()
{
    LineNoteEdit *field = focusedField();
    // Nothing happens without a focused field, on an empty line or on a locked one, so only lines
    // with text take a colour.
    if (!field || field->text().isEmpty() || field->isReadOnly())
        return;
    // The dialog starts at the line's current colour; an invalid result means it was cancelled.
    const QColor colour =
        qelvio::widgets::dialogs().colour(window(), LineNoteEdit::colourOf(field->colourValue()));
    if (!colour.isValid())
        return;
    field->setColourValue(LineNoteEdit::valueOf(colour));
    takeField(field);
    // Stored at once: a reload (resize, month change) must not take the colour back.
    if (m_ready)
        saveFields();
}

void LineNotesPage::placeGapCover(int height)
{
    // Spans from one pixel right of field 1 to field 2: with field 1 at x 2 and 286 wide and field
    // 2 at x 313, the cover starts at 289 and is 24 wide, reaching 3 pixels above and 2 below the
    // page.
    const QRect left = m_fields[0]->geometry();
    const int coverLeft = left.x() + left.width() + 1;
    m_gapCover->setGeometry(coverLeft, -3, qMax(0, m_fields[1]->x() - coverLeft), height + 5);
    // Raised so it lies over the ruling lines between the columns.
    m_gapCover->raise();
}

bool LineNotesPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus loss is passed to the hook; the event itself always goes on to the base, never
    // consumed here.
    if (event->type() == QEvent::FocusOut) {
        for (LineNoteEdit *field : m_fields) {
            if (watched == field) {
                fieldLeft(field);
                break;
            }
        }
    }
    return NotePage::eventFilter(watched, event);
}

} // namespace qelvio::pages
