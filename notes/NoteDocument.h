#pragma once
// A note document: the notes of one page under one key (a month's 42 desk
// notes, a day's plan, a year's twelve notes, a sheet of 42 lines, the memo),
// as the store holds them and as the user has changed them.
//
// A document is loaded under a key and from then on saves only there. It
// writes only the notes that differ from what it read or last wrote, so a
// note nobody touched keeps its stored bytes. A load that fails leaves the
// document without a key: it is locked, its notes are empty and nothing it
// is given is ever saved. A save that fails keeps its notes as changed; the
// next save writes them again, and before anything replaces or drops the
// document (another key, the end of the program) settle() tries once more.
//
// Problems are told through signals; the views decide how to show them.
#include <QObject>
#include <QString>
#include <vector>
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::notes {

class NoteDocument : public QObject
{
    Q_OBJECT

  public:
    ~NoteDocument() override;

    qelvio::store::TDM &store() const { return m_store; }
    int noteCount() const { return m_noteCount; }
    bool isLoaded() const { return m_loaded; }
    // The key the notes were read under; empty while not loaded.
    QString key() const { return m_loaded ? m_key : QString(); }

    // Whether note `index` (from 0) differs from what the store holds.
    virtual bool isModified(int index) const = 0;
    bool isModified() const;
    // The indexes of the notes a save would write.
    std::vector<int> modifiedNotes() const;
    // A save failed and what it should have written is still only here.
    bool hasFailedSave() const { return m_saveFailed; }
    // The store's text of the last failure.
    QString lastError() const { return m_lastError; }

    // Settles a pending save, then reads the notes of `key`. False when the
    // pending save still fails (the document keeps its key and notes) or the
    // read fails (the document is then unloaded; loadFailed was emitted).
    bool load(const QString &key);
    // Drops the key and empties the notes without reading: nothing is shown or
    // saved until the next load.
    void unload();
    // Writes the changed notes in one transaction. True when nothing is left
    // to write; false while not loaded or when the write failed (saveFailed
    // was emitted, the notes stay changed).
    bool save();
    // Before the document is reloaded or dropped: writes what is changed. True
    // when nothing is left unsaved; otherwise unsavedNotes was emitted, once
    // for each run of failures, and the caller must keep the document.
    bool settle();

  signals:
    // The notes were replaced (a load or an unload); views refill from them.
    void notesReplaced();
    void loadFailed(const QString &error);
    void saveFailed(const QString &error);
    void unsavedNotes(const QString &error);
    // A save wrote these notes.
    void saved(const std::vector<int> &notes);

  protected:
    NoteDocument(qelvio::store::TDM &store, int noteCount, QObject *parent);

    // Reads every note of `key` into both the stored and the current values;
    // throws StoreError.
    virtual void readNotes(const QString &key) = 0;
    // Writes the current values of `notes` under `key` in one transaction;
    // throws StoreError and then must have written nothing.
    virtual void writeNotes(const QString &key, const std::vector<int> &notes) = 0;
    // After a successful write: those notes are now what the store holds.
    virtual void acceptWritten(const std::vector<int> &notes) = 0;
    virtual void clearNotes() = 0;

  private:
    qelvio::store::TDM &m_store;
    int m_noteCount;
    QString m_key;
    bool m_loaded = false;
    bool m_saveFailed = false;
    bool m_failureReported = false;
    QString m_lastError;
};

// A document whose notes are all of one kind: each value kept twice, as the
// store holds it and as the user has it now. The concrete documents only read
// and write their kind of note.
template <typename Value> class NoteSetDocument : public NoteDocument
{
  public:
    bool isModified(int index) const override { return m_current[size_t(index)] != m_stored[size_t(index)]; }
    using NoteDocument::isModified;

  protected:
    NoteSetDocument(qelvio::store::TDM &store, int noteCount, QObject *parent)
        : NoteDocument(store, noteCount, parent), m_stored(size_t(noteCount)), m_current(size_t(noteCount))
    {
    }

    const Value &current(int index) const { return m_current[size_t(index)]; }
    // The user's value of a note; ignored while the document is not loaded (a
    // refused load locks it) and for an index it does not have.
    void setCurrent(int index, const Value &value)
    {
        if (isLoaded() && index >= 0 && index < noteCount())
            m_current[size_t(index)] = value;
    }
    // A value as the store gave it.
    void read(int index, const Value &value) { m_stored[size_t(index)] = m_current[size_t(index)] = value; }
    // Every value as the store gave them, in note order.
    template <typename Values> void readAll(const Values &values)
    {
        for (int index = 0; index < noteCount(); ++index)
            read(index, values[size_t(index)]);
    }

    void acceptWritten(const std::vector<int> &notes) override
    {
        for (int index : notes)
            m_stored[size_t(index)] = m_current[size_t(index)];
    }
    void clearNotes() override
    {
        for (size_t index = 0; index < m_stored.size(); ++index)
            m_stored[index] = m_current[index] = Value();
    }

  private:
    std::vector<Value> m_stored;
    std::vector<Value> m_current;
};

} // namespace qelvio::notes
