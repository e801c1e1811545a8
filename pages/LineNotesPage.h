// What the general-notes page and the calendar page share: a ruled sheet of 42
// one-line note fields in two columns of 21 lines, each field with one colour for its
// whole text; the view of a line sheet document. A field's change goes into the
// document, which saves only the lines that changed, never under a key it has not
// loaded; a failed load empties and locks the sheet, and a failed save is retried
// before the page is reloaded or left.
#pragma once

#include "notes/LineSheetDocument.h"
#include "pages/NotePage.h"
#include "store/LineNotes.h"

#include <array>
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::pages {

class LineNoteEdit;
class RuledSheet;

class LineNotesPage : public NotePage
{
    Q_OBJECT
  public:
    static constexpr int FieldCount = 42;
    static constexpr int LineCount = 21;

    // Field N (1..42): odd numbers on the left, even on the right, line (N + 1) / 2.
    LineNoteEdit *field(int number) const { return m_fields[size_t(number - 1)]; }
    // The field of this page that has the keyboard focus, or nullptr.
    LineNoteEdit *focusedField() const;
    // The texts and colours as the fields hold them now.
    qelvio::store::LineNotes fieldNotes() const;

    qelvio::notes::LineSheetDocument &document() const { return *m_document; }
    // The key the fields were loaded under; empty while nothing is loaded.
    QString loadedKey() const { return m_document->key(); }

    // NotePage
    bool settlePendingSave() override;
    QWidget *firstField() const override;
    void colourCommand() override;

  protected:
    // objectNames: the page, its panel, its ruling, the gap cover and the fields'
    // prefix ("Edit" gives Edit1..Edit42).
    struct Names
    {
        QString page, panel, ruling, gapCover, fieldPrefix, pageTitle;
    };
    LineNotesPage(qelvio::store::TDM &database, qelvio::notes::LineSheetDocument::Sheet sheet,
                  const Names &names, QWidget *parent);
    ~LineNotesPage() override;

    // The save switch: while it is off, changes are kept in the document but not
    // saved until the next save.
    bool ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    QWidget *panel() const { return m_panel; }
    RuledSheet *ruling() const { return m_ruling; }
    QWidget *gapCover() const { return m_gapCover; }

    // Loads the document under `key` and fills the fields from it. On success the
    // switch goes on; on failure the fields are emptied and locked (the user was
    // told). A pending save that still fails keeps the page as it is. Returns whether
    // the fields now show the key's notes.
    bool loadUnder(const QString &key);
    // Takes a field's text and colour into the document.
    void takeField(LineNoteEdit *field);
    // Saves the document; failures are silent (the document keeps them).
    void saveFields();
    // A field's change notification and its leaving.
    virtual void fieldChanged(LineNoteEdit *field) = 0;
    virtual void fieldLeft(LineNoteEdit *field) = 0;

    // A field starts 6 pixels into its row of the sheet; at this height it ends above
    // the row's ruling line, which lies 25 pixels into the row in the normal size.
    static constexpr int FieldHeight = 18;
    // Places the gap cover between the two columns over the whole height.
    void placeGapCover(int height);

    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void setEditable(bool editable);
    void fillFields();

    qelvio::notes::LineSheetDocument *m_document = nullptr;
    bool m_ready = false;
    bool m_filling = false;
    QWidget *m_panel = nullptr;
    RuledSheet *m_ruling = nullptr;
    QWidget *m_gapCover = nullptr;
    std::array<LineNoteEdit *, FieldCount> m_fields{};
};

} // namespace qelvio::pages
