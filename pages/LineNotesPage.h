// What the general-notes page and the calendar page share: a ruled sheet of 42
// one-line note fields in two columns of 21 lines, each field with one colour for its
// whole text, saved together as the texts and colours of one key. A page never saves
// under a key it has not loaded, a failed load empties and locks the sheet, and a
// failed save is retried before the page is reloaded or left.
#pragma once

#include "LineNotes.h"
#include "NotePage.h"
#include "SaveGuard.h"

#include <array>
#include <functional>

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
    LineNotes fieldNotes() const;

    SaveGuard &saveGuard() { return m_guard; }
    const SaveGuard &saveGuard() const { return m_guard; }
    // The key the fields were loaded under; empty while nothing is loaded.
    QString loadedKey() const { return m_loadedKey; }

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
    LineNotesPage(const Names &names, QWidget *parent);
    ~LineNotesPage() override;

    QWidget *panel() const { return m_panel; }
    RuledSheet *ruling() const { return m_ruling; }
    QWidget *gapCover() const { return m_gapCover; }

    // Fills the fields from what `read` returns, with saving off. On success the key
    // becomes the loaded key and the switch goes on; on failure the fields are emptied
    // and locked (the guard has told the user). A pending save that still fails keeps
    // the page as it is. Returns whether the fields now show the key's notes.
    bool loadUnder(const QString &key, const std::function<LineNotes()> &read);
    // Writes the fields under the loaded key; failures are silent (the guard keeps them).
    void saveFields();
    // The store's write of one key's notes.
    virtual void writeNotes(const QString &key, const LineNotes &notes) = 0;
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

    SaveGuard m_guard;
    QWidget *m_panel = nullptr;
    RuledSheet *m_ruling = nullptr;
    QWidget *m_gapCover = nullptr;
    std::array<LineNoteEdit *, FieldCount> m_fields{};
    QString m_loadedKey;
};
