// The State Council's holiday arrangements (放假安排): the days off (休) of each public holiday
// and the weekend days that are working days instead (班, 调休), from the notices of 2002-2026.
// Shipped in the program as a table; a year without a notice is "not announced", and no day of
// it is marked.
#pragma once

#include "calendar/CivilDate.h"

namespace chncal {

enum class Arrangement {
    None,    // an ordinary day (or one of a year not announced)
    DayOff,  // 休
    WorkDay, // 班: a Saturday or Sunday worked in exchange for a day off
};

struct ArrangedDay
{
    Arrangement kind = Arrangement::None;
    // The holiday the day belongs to ("春节" ...); empty for an ordinary day. UTF-8.
    const char *holiday = "";
};

// The arrangement of a day. A day listed by the notice of the following year (a 班 before
// 元旦) is marked like the others.
ArrangedDay officialArrangement(const CivilDate &date);

// Whether the arrangements of the year are known: 2002-2026.
bool isArrangementAnnounced(int year);
int firstAnnouncedYear();
int lastAnnouncedYear();

// "休", "班" or "" (UTF-8).
const char *arrangementMark(Arrangement kind);

} // namespace chncal
