// Anniversaries (纪念日): a day that comes back every year by its lunar date, every
// year by its solar date, or only once, and the reminder before it. Occurrences come
// from the engine's lunar tables, so the lunar ones are right in every year the
// engine covers (1..2100). Pure and thread-safe.
#pragma once

#include "calendar/CivilDate.h"

#include <string>
#include <vector>

namespace qelvio::calendar {

enum class Repeat {
    Lunar = 0, // every year on the lunar month and day of `date`
    Solar = 1, // every year on the month and day of `date`
    Once = 2,  // on `date` only
};

struct Anniversary
{
    std::string title; // UTF-8
    Repeat repeat = Repeat::Solar;
    // The day it began (a birthday's day of birth): the first occurrence, and the
    // year ages and 周年 count from.
    CivilDate date;
    // For a lunar repeat: the lunar month, day and leap flag of `date`. A lunar rule
    // read from a file may carry them alone, with `date` its first occurrence.
    int lunarMonth = 0;
    int lunarDay = 0;
    bool lunarLeap = false;
    // Days before the day the reminder comes, 0..30; -1 = no reminder.
    int remindDaysBefore = 0;
    int remindMinute = 9 * 60; // minute of the day, 0..1439
};

inline constexpr int kNoReminder = -1;
inline constexpr int kMaxRemindDaysBefore = 30;

// Fills the lunar fields from `date`; false when `date` has no lunar date.
bool setLunarFromDate(Anniversary &anniversary);

// The civil date of lunar month/day in lunar year `lunarYear`: a leap month that
// year lacks is its ordinary month of the same number, a day 30 of a 29-day month
// is day 29. False outside the engine's range.
bool lunarToCivil(int lunarYear, int month, int day, bool leap, CivilDate &result);

// The occurrence in civil year `year` for a solar repeat (29 February is 28
// February in common years); for the others see occurrencesBetween.
CivilDate solarOccurrence(const Anniversary &anniversary, int year);

// The first occurrence on or after `from`; false when there is none (a one-off
// day already past, or beyond 2100 for lunar dates). Nothing before `date`.
bool nextOccurrence(const Anniversary &anniversary, const CivilDate &from, CivilDate &result);

// Every occurrence in first..last (both included), in order.
std::vector<CivilDate> occurrencesBetween(const Anniversary &anniversary, const CivilDate &first,
                                          const CivilDate &last);

// The number of the occurrence on `day`: 0 on `date` itself, 1 a year later...
// counted in lunar years for a lunar repeat. -1 for a one-off.
int yearsSince(const Anniversary &anniversary, const CivilDate &day);

// The rule in words: "每年农历八月十五", "每年农历闰四月初八", "每年公历2月29日",
// "2026年5月1日（一次）".
std::string ruleText(const Anniversary &anniversary);

// "30岁" for a title that names a birthday (生日, 诞辰), otherwise "5周年"; empty for
// a one-off or year 0.
std::string ageText(const Anniversary &anniversary, const CivilDate &occurrence);

} // namespace qelvio::calendar
