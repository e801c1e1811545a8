// `qelvio --merge-conflict A B`: the command vdirsyncer runs for a note changed on both
// sides since its last sync (its conflict_resolution setting). Both files are given the
// same merged note: A's text kept and B's appended under the line that says it came from
// another computer, so neither text is lost on any side.
#pragma once

#include <QStringList>

namespace qelvio::app {

namespace conflictmerge {

bool isRequested(int argc, char **argv);
// 0 when both files now hold the merged note; 2 after a message on the error output when
// they were left as they were (not two versions of one of our notes, unreadable, unwritable).
int run(const QStringList &arguments);

} // namespace conflictmerge

} // namespace qelvio::app
