#pragma once
// A note of any place read from or written into the note store. The window's
// thread only, as every use of TDM.
#include "sync/NotePlace.h"

#include <optional>
#include <utility>

namespace qelvio::store {
class TDM;
struct NoteWrites;
struct ScannedNote;
} // namespace qelvio::store

namespace qelvio::sync {

// Throws StoreError.
NoteValue readNote(qelvio::store::TDM &store, const NotePlace &place);
// Adds the write of `value` at `place` to a set written later in one transaction.
// An anniversary written so counts its reminders from now.
void addWrite(qelvio::store::NoteWrites &writes, const NotePlace &place, const NoteValue &value);

// The place and value of a note read by store::scanNotes (any thread); null for
// a row the program could not show (a number out of range, a uid unfit for a file name).
std::optional<std::pair<NotePlace, NoteValue>> scannedNote(const qelvio::store::ScannedNote &note);

} // namespace qelvio::sync
