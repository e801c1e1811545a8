// The search index of a notebook that has none yet (made before the index existed, or
// whose index was found damaged): built once at start-up from every note, with a
// progress dialog when it takes longer than a moment.
#pragma once

namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::app::searchindexbuild {

// Installs the reader of rich-text notes and builds the index when the open notebook
// needs it. A failure is reported and leaves the notes as they are; search then
// says that it cannot search yet.
void buildWhenNeeded(qelvio::store::TDM &database);

} // namespace qelvio::app::searchindexbuild
