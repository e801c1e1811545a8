#include "LineNotesPage.h"

#include "ColourChooser.h"
#include "LineNoteEdit.h"
#include "RuledSheet.h"

#include <QEvent>

namespace {
QFont fieldFont()
{
    QFont font(QStringLiteral("verdana"));
    font.setPixelSize(13); // 10 points at 96 dots per inch
    return font;
}

void makeWhite(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::Base, Qt::white);
    widget->setPalette(colours);
}
} // namespace

LineNotesPage::LineNotesPage(const Names &names, QWidget *parent)
    : NotePage(parent), m_guard(this, names.pageTitle)
{
    setObjectName(names.page);
    m_panel = new QWidget(this);
    m_panel->setObjectName(names.panel);
    makeWhite(m_panel);
    m_ruling = new RuledSheet(m_panel);
    m_ruling->setObjectName(names.ruling);
    for (int index = 0; index < FieldCount; ++index) {
        auto *field = new LineNoteEdit(m_panel);
        field->setObjectName(names.fieldPrefix + QString::number(index + 1));
        field->setFrame(false);
        field->setFont(fieldFont());
        makeWhite(field);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, field] { fieldChanged(field); });
        m_fields[size_t(index)] = field;
    }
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
    return m_guard.settle([this] { writeNotes(m_loadedKey, fieldNotes()); });
}

bool LineNotesPage::loadUnder(const QString &key, const std::function<LineNotes()> &read)
{
    if (!settlePendingSave())
        return false;
    m_guard.setReady(false);
    const bool loaded = m_guard.load([&] {
        const LineNotes notes = read();
        for (int index = 0; index < FieldCount; ++index) {
            LineNoteEdit *field = m_fields[size_t(index)];
            // setText also clears the field's undo history, so undo can never bring
            // back what another key's notes held.
            field->setText(notes.texts[size_t(index)]);
            field->setCursorPosition(0);
            field->setColourValue(notes.colours[size_t(index)]);
        }
    });
    if (!loaded) {
        m_loadedKey.clear();
        for (LineNoteEdit *field : m_fields) {
            field->setText(QString());
            field->setColourValue(0);
        }
        setEditable(false);
        return false;
    }
    m_loadedKey = key;
    setEditable(true);
    m_guard.setReady(true);
    return true;
}

void LineNotesPage::saveFields()
{
    if (m_loadedKey.isEmpty())
        return;
    m_guard.save([this] { writeNotes(m_loadedKey, fieldNotes()); });
}

void LineNotesPage::colourCommand()
{
    LineNoteEdit *field = focusedField();
    if (!field || field->text().isEmpty() || field->isReadOnly())
        return;
    const QColor colour = chooseColour(window(), LineNoteEdit::colourOf(field->colourValue()));
    if (!colour.isValid())
        return;
    field->setColourValue(LineNoteEdit::valueOf(colour));
    // Stored at once: a reload (resize, month change) must not take the colour back.
    if (m_guard.ready())
        saveFields();
}

void LineNotesPage::placeGapCover(int height)
{
    const QRect left = m_fields[0]->geometry();
    const int coverLeft = left.x() + left.width() + 1;
    m_gapCover->setGeometry(coverLeft, -3, qMax(0, m_fields[1]->x() - coverLeft), height + 5);
    m_gapCover->raise();
}

bool LineNotesPage::eventFilter(QObject *watched, QEvent *event)
{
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
