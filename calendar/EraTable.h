// Chinese reign eras (年号) for historical years: which dynasty, ruler and era a
// civil year belongs to, as shown in the calendar's status line for years
// before 1949 ("[明]明神宗 朱翊钧 万历10年").
#pragma once

#include <span>
#include <string>

namespace qelvio::calendar {

struct EraRow
{
    int startYear;
    const char *dynasty;      // "东汉", "南朝/宋", "近、现代" ...
    const char *title;        // temple or posthumous designation of the ruler; may be empty
    const char *personalName; // personal name of the ruler; may be empty
    const char *eraName;
};

// The rows from year 1 on, grouped by dynasty and not sorted across groups; the
// first row whose start year is <= the year and whose successor's start year is
// greater decides, in this order.
std::span<const EraRow> EraTable();

// "[" dynasty "]" title " " personal name " " era name + ("元" or the era year) +
// "年", e.g. "[近、现代]中华民国  民国元年" for 1912. Empty outside 1..1948 and when no
// row matches.
std::string EraYearText(int year);

} // namespace qelvio::calendar
