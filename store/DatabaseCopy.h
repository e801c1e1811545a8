#pragma once
// A consistent copy of a whole note database, used by the daily backup and by the
// copy taken before a format upgrade.
#include <QString>

#include <atomic>

namespace qelvio::store {

class SqliteDatabase;

// Copies `source` into targetFile: written beside it under a temporary name and renamed
// over it only when complete, so a failed or stopped copy leaves an earlier one intact
// and no partial file behind. pagesPerStep < 0 copies in one step; otherwise the copy
// goes that many pages at a time and ends early, with StoreError, once *stop is set.
// The copy is of one snapshot only when the source holds a read transaction across
// the steps (or copies in one step): another connection's commit in between would
// otherwise make SQLite start the copy over.
void copyDatabase(SqliteDatabase &source, const QString &targetFile, int pagesPerStep = -1,
                  const std::atomic_bool *stop = nullptr);

} // namespace qelvio::store
