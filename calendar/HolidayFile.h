// The files a year's holiday arrangements come in, for updating them without a new release:
// - the JSON form of the public holiday-cn data, one file a year:
//   {"year": 2027, "days": [{"name": "元旦", "date": "2027-01-01", "isOffDay": true}, ...]}
//   (isOffDay true is 休, false is 班; other members are ignored);
// - the TSV form of calendar/data/official-holidays.tsv, UTF-8, one day a line:
//   date<TAB>休|班<TAB>holiday, with '#' comment lines and empty lines; the years it covers are
//   those its days belong to (arrangementYear).
// A file is checked whole before anything of it is used, and refused with a message that says
// what is wrong and where. DB3/holidays.tsv keeps every imported year in the TSV form.
#pragma once

#include "calendar/OfficialHolidays.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qelvio::calendar {

// Larger files are refused unread: a year's notice lists a few dozen days.
inline constexpr std::size_t MaxHolidayFileSize = 1 << 20;

// The years a file may name: arrangements of the People's Republic, within the calendar's range.
inline constexpr int FirstArrangementYear = 1949;
inline constexpr int LastArrangementYear = 2100;

struct HolidayFile
{
    bool ok = false;
    YearArrangements arrangements;
    // Why the file was refused, in Chinese (UTF-8), without the file's name.
    std::string error;
};

// Either form: a text that starts with '{' or '[' (after white space) is read as JSON, any
// other as TSV.
HolidayFile readHolidayText(std::string_view text);
HolidayFile readHolidayJson(std::string_view text);
HolidayFile readHolidayTsv(std::string_view text);

// Reads a file from disk; a file that cannot be opened or is too large is refused.
HolidayFile readHolidayFile(const std::string &path);

// `stored` with each year of `imported` replaced by the imported one; refused when the two
// would list a day twice with different kinds.
HolidayFile mergeArrangements(const YearArrangements &stored, const YearArrangements &imported);

// The TSV form of arrangements, as DB3/holidays.tsv keeps them.
std::string holidayTsvText(const YearArrangements &arrangements);

struct YearCount
{
    int year = 0;
    int daysOff = 0;
    int workDays = 0;
};

// The days off and working days of each year covered, ascending by year.
std::vector<YearCount> countDays(const YearArrangements &arrangements);

// "2027 年放假安排：休 12 天，班 5 天" (UTF-8).
std::string describeYear(const YearCount &count);

} // namespace qelvio::calendar
