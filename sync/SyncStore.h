#pragma once
// A note of any place read from or written into the note store. The window's
// thread only, as every use of TDM.
#include "sync/NotePlace.h"

namespace qelvio::store {
class TDM;
struct NoteWrites;
} // namespace qelvio::store

namespace qelvio::sync {

// Throws StoreError.
NoteValue readNote(qelvio::store::TDM &store, const NotePlace &place);
// Adds the write of `value` at `place` to a set written later in one transaction.
void addWrite(qelvio::store::NoteWrites &writes, const NotePlace &place, const NoteValue &value);

} // namespace qelvio::sync
