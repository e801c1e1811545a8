#pragma once
// The trimming rules of note texts, kept together so their difference stays deliberate:
// an export keeps a note as typed but for the control characters around it (a full-width
// space at a line's start may be the user's indent), while a wallpaper cell, which has
// room for a few words only, also drops whatever shows as blank around them.
#include <QString>

namespace qelvio::support {

// Removes spaces and control characters (codes up to 32) at both ends, and nothing else.
QString trimControls(const QString &text);

// Removes spaces of any kind (the ideographic and no-break spaces included), line breaks
// and other control characters at both ends; inner line breaks stay.
QString trimBlank(const QString &text);

} // namespace qelvio::support
