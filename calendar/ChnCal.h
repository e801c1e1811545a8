// TChnCal, the day-information holder of the calendar engine: one call to
// ComputeDayInfo describes one civil date with all its Chinese texts, which stay
// in the public fields until the next successful call.
//
//     qelvio::calendar::TChnCal info;
//     if (info.ComputeDayInfo(date.year(), date.month(), date.day()))   // a QDate
//         label->setText(QString::fromStdString(info.CnMonth + info.CnDay));
//
// The numbers are passed unchanged; before 15 October 1582 the engine reads them as
// a Julian date (as the calendar control does). Texts are UTF-8.
// A TChnCal is not shared between threads; the engine beneath it is thread-safe,
// so each thread may own its own holder.
#pragma once

#include "calendar/CivilDate.h"
#include "calendar/LunarLine.h"

#include <string>

namespace qelvio::calendar {

class TChnCal
{
  public:
    // Describes `date`. Returns false, leaving every field as it was, for a date
    // without lunar date (a year outside 1..2100, or numbers that form no date).
    bool ComputeDayInfo(int year, int month, int day);
    bool ComputeDayInfo(const CivilDate &date);

    // True when the last successful call found a lunar day (false for the ten
    // days 1582-10-05..14, which have a lunar month but no lunar day, and before
    // the first successful call).
    bool HasLunarDate() const;

    // The line the calendar control shows under the day number: the lunar day,
    // or the month text on 初一; then, each overriding the one before, the
    // Gregorian festival, the solar term, the lunar festival.
    LunarLine LunarLineText() const;

    // The date last described.
    CivilDate Date;
    // Lunar date of Date: year, month 1..12, day 1..30 (or -1), leap flag.
    int LunarYear = 0;
    int LunarMonth = 0;
    int LunarDay = 0;
    bool IsLeap = false;

    std::string CnMonth;       // "正月", "闰二", "腊月"
    std::string CnDay;         // "初一", "廿九"; empty for lunar day -1
    std::string SolarTerm;     // "立春" or empty
    std::string Holiday;       // Gregorian festival or empty
    std::string CnHoliday;     // lunar festival or empty
    std::string YearGanZhi;    // "甲辰": the stem-branch year, changing at 立春
    std::string Animal;        // "龙": zodiac animal of the lunar year
    std::string Constellation; // "白羊"
    std::string Era;           // "[清]清德宗 载湉 光绪10年" before 1949, else empty

  private:
    // Inputs of the texts kept from the previous call, so unchanged texts are
    // not rebuilt (the era text is the costly one).
    bool m_described = false;
    int m_ganZhiIndex = -1;
    int m_animalLunarYear = 0;
    int m_eraYear = 0;
    int m_monthKey = 0;
};

} // namespace qelvio::calendar
