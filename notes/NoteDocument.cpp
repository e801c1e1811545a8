/*
 * Runs the load, save and settle of every note document around the subclasses' readNotes and
 * writeNotes, keeping the key, the loaded flag and the failure flags. load settles first, so
 * unsaved notes are written, or block the switch, before another key is read. A failed read
 * unloads the document. save passes only the modified indexes and, on success, has the subclass
 * mark them as stored.
 */
#include "notes/NoteDocument.h"

#include "store/TDM.h"

#include <exception>

namespace qelvio::notes {

using namespace qelvio::store;

NoteDocument::NoteDocument(TDM &store, int noteCount, QObject *parent)
    : QObject(parent), m_store(store), m_noteCount(noteCount)
{
}

NoteDocument::~NoteDocument() = default;

bool NoteDocument::isModified() const
{
    for (int index = 0; index < m_noteCount; ++index)
        if (isModified(index))
            return true;
    return false;
}

std::vector<int> NoteDocument::modifiedNotes() const
{
    std::vector<int> notes;
    for (int index = 0; index < m_noteCount; ++index)
        if (isModified(index))
            notes.push_back(index);
    return notes;
}

bool NoteDocument::load(const QString &key)
{
    if (!settle())
        return false;
    try {
        readNotes(key);
    } catch (const std::exception &error) {
        m_lastError = QString::fromUtf8(error.what());
        // unload runs before loadFailed, so listeners see an empty document with no key.
        unload();
        emit loadFailed(m_lastError);
        return false;
    }
    m_key = key;
    m_loaded = true;
    m_saveFailed = false;
    m_failureReported = false;
    emit notesReplaced();
    return true;
}

void NoteDocument::unload()
{
    m_key.clear();
    m_loaded = false;
    m_saveFailed = false;
    m_failureReported = false;
    clearNotes();
    emit notesReplaced();
}

bool NoteDocument::save()
{
    if (!m_loaded)
        return false;
    const std::vector<int> notes = modifiedNotes();
    if (notes.empty()) {
        m_saveFailed = false;
        return true;
    }
    try {
        writeNotes(m_key, notes);
    } catch (const std::exception &error) {
        m_saveFailed = true;
        m_lastError = QString::fromUtf8(error.what());
        emit saveFailed(m_lastError);
        return false;
    }
    acceptWritten(notes);
    m_saveFailed = false;
    m_failureReported = false;
    emit saved(notes);
    return true;
}

bool NoteDocument::settle()
{
    // A document that is not loaded counts as settled, because it has nothing to write.
    if (!m_loaded || save())
        return true;
    // m_failureReported makes unsavedNotes fire once per run of failures; a successful save, a
    // load or an unload clears it.
    if (!m_failureReported) {
        m_failureReported = true;
        emit unsavedNotes(m_lastError);
    }
    return false;
}

} // namespace qelvio::notes
