// The settings both calendars of the main window share (the navigator and the
// calendar page's large calendar): title and frame shown, no week numbers, the fonts
// and the colour scheme. Each caller then sets what is its own.
#pragma once
namespace qelvio::control {
class TChnCalendar;
} // namespace qelvio::control

namespace qelvio::pages {

void applyFormCalendarStyle(qelvio::control::TChnCalendar &calendar);

} // namespace qelvio::pages
