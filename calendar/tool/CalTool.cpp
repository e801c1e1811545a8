#include "calendar/tool/CalTool.h"

#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/LunarDate.h"
#include "calendar/OfficialHolidays.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <ostream>

namespace chncal::tool {

namespace {

constexpr int kCellWidth = 8;

constexpr const char *kUsage =
    "用法 / Usage:\n"
    "  qelvio-cal                      今天的农历信息 (today)\n"
    "  qelvio-cal YYYY-MM-DD           某一天的农历信息 (one day)\n"
    "  qelvio-cal -m YYYY-MM           月历，每天附农历 (month grid)\n"
    "  qelvio-cal --tsv FROM TO        逐日制表输出 (tab-separated, FROM/TO as YYYY-MM-DD)\n"
    "  qelvio-cal --help               显示本说明\n"
    "\n"
    "年份范围 1..2100。1582-10-15 以前的日期按儒略历读取。\n"
    "Years 1..2100. Dates before 1582-10-15 are read as Julian dates.\n"
    "TSV columns: date, lunar year, lunar month, leap (1/0), lunar day, CnMonth, CnDay,\n"
    "YearGanZhi, Animal, Constellation, Holiday, CnHoliday, SolarTerm, Era,\n"
    "Arrangement (休 day off, 班 working weekend day, or empty), its holiday.\n"
    "放假安排：国务院办公厅通知 2002-2026 年。\n"
    "Exit status: 0 success, 2 bad arguments.\n";

struct ArgumentError
{
    std::string message;
};

std::optional<int> ParseNumber(std::string_view text, std::size_t minDigits, std::size_t maxDigits)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void CheckYear(int year, const std::string &text)
{
    if (year < kFirstLunarYear || year > kLastLunarYear)
        throw ArgumentError{"年份超出范围 1..2100 (year out of range): " + text};
}

// "YYYY-MM-DD" with a 1..4-digit year and 1..2-digit month and day.
CivilDate ParseDate(const std::string &text)
{
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    if (second == std::string::npos)
        throw ArgumentError{"日期格式应为 YYYY-MM-DD (bad date): " + text};
    const std::string_view view(text);
    const auto year = ParseNumber(view.substr(0, first), 1, 4);
    const auto month = ParseNumber(view.substr(first + 1, second - first - 1), 1, 2);
    const auto day = ParseNumber(view.substr(second + 1), 1, 2);
    if (!year || !month || !day)
        throw ArgumentError{"日期格式应为 YYYY-MM-DD (bad date): " + text};
    CheckYear(*year, text);
    if (!isValidGregorianDate(*year, *month, *day))
        throw ArgumentError{"没有这一天 (no such date): " + text};
    return {*year, *month, *day};
}

CivilDate ParseMonth(const std::string &text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        throw ArgumentError{"月份格式应为 YYYY-MM (bad month): " + text};
    const std::string_view view(text);
    const auto year = ParseNumber(view.substr(0, dash), 1, 4);
    const auto month = ParseNumber(view.substr(dash + 1), 1, 2);
    if (!year || !month)
        throw ArgumentError{"月份格式应为 YYYY-MM (bad month): " + text};
    CheckYear(*year, text);
    if (*month < 1 || *month > 12)
        throw ArgumentError{"没有这个月 (no such month): " + text};
    return {*year, *month, 1};
}

CivilDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    if (text.size() < 2)
        text.insert(text.begin(), '0');
    return text;
}

std::string IsoDate(const CivilDate &date)
{
    std::string year = std::to_string(date.year);
    year.insert(0, 4 - std::min<std::size_t>(4, year.size()), '0');
    return year + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
}

std::string LunarDateText(const TChnCal &info)
{
    std::string month = info.CnMonth;
    if (info.IsLeap)
        month += "月"; // "闰二" reads "闰二月" in a sentence
    return std::to_string(info.LunarYear) + "年" + month + info.CnDay;
}

int DescribeDay(const CivilDate &date, std::ostream &out)
{
    TChnCal info;
    const bool described = info.ComputeDayInfo(date);
    out << "公历：" << date.year << "年" << date.month << "月" << date.day << "日 星期"
        << weekdayName(gregorianWeekday(date)) << "\n";
    if (!described || !info.HasLunarDate()) {
        out << "农历：无（此日没有农历日期）\n";
        if (!described)
            return kExitOk;
    } else {
        out << "农历：" << LunarDateText(info) << "\n";
    }
    out << "干支：" << info.YearGanZhi << "年（以立春为界）\n";
    out << "生肖：" << info.Animal << "年\n";
    out << "星座：" << info.Constellation << "座\n";
    std::string festivals = info.CnHoliday;
    if (!info.Holiday.empty())
        festivals += (festivals.empty() ? "" : "、") + info.Holiday;
    if (!festivals.empty())
        out << "节日：" << festivals << "\n";
    if (!info.SolarTerm.empty())
        out << "节气：" << info.SolarTerm << "\n";
    if (!info.Era.empty())
        out << "纪年：" << info.Era << "\n";
    const ArrangedDay arranged = officialArrangement(date);
    if (arranged.kind == Arrangement::DayOff)
        out << "放假：休（" << arranged.holiday << "）\n";
    else if (arranged.kind == Arrangement::WorkDay)
        out << "放假：班（" << arranged.holiday << "调休，上班）\n";
    else if (date.year > lastAnnouncedYear())
        // Never a guess: the notice for a year comes out in the November before it.
        out << "放假：" << date.year << "年放假安排尚未收录\n";
    return kExitOk;
}

std::string PadCentered(const std::string &text, int width)
{
    const int free = width - displayWidth(text);
    if (free <= 0)
        return text;
    const int left = free / 2;
    return std::string(left, ' ') + text + std::string(free - left, ' ');
}

// Trailing spaces make copied terminal text messy.
void WriteLine(std::ostream &out, std::string line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    out << line << "\n";
}

int PrintMonth(const CivilDate &first, std::ostream &out)
{
    const int length = gregorianMonthLength(first.year, first.month);
    const int leadingBlanks = firstCellOffset(first.year, first.month);
    WriteLine(out, PadCentered(std::to_string(first.year) + "年" + std::to_string(first.month) + "月",
                               kCellWidth * 7));
    std::string header;
    for (int weekday = 0; weekday < 7; ++weekday)
        header += PadCentered(weekdayName(weekday), kCellWidth);
    WriteLine(out, header);

    TChnCal info;
    std::string days, lunar;
    int column = 0;
    auto flushWeek = [&] {
        WriteLine(out, days);
        WriteLine(out, lunar);
        days.clear();
        lunar.clear();
        column = 0;
    };
    for (; column < leadingBlanks; ++column) {
        days += std::string(kCellWidth, ' ');
        lunar += std::string(kCellWidth, ' ');
    }
    for (int day = 1; day <= length; ++day) {
        std::string line;
        if (info.ComputeDayInfo(first.year, first.month, day))
            line = info.LunarLineText().text;
        days += PadCentered(std::to_string(day) +
                                arrangementMark(officialArrangement({first.year, first.month, day}).kind),
                            kCellWidth);
        lunar += PadCentered(line, kCellWidth);
        if (++column == 7)
            flushWeek();
    }
    if (column > 0)
        flushWeek();
    return kExitOk;
}

int PrintTable(const CivilDate &from, const CivilDate &to, std::ostream &out)
{
    if (to < from)
        throw ArgumentError{"结束日期早于开始日期 (TO is before FROM): " + IsoDate(from) + " " + IsoDate(to)};
    TChnCal info;
    for (CivilDate date = from;; date = addGregorianDays(date, 1)) {
        out << IsoDate(date);
        if (!info.ComputeDayInfo(date) || !info.HasLunarDate()) {
            out << "\tNONE\n";
        } else {
            out << '\t' << info.LunarYear << '\t' << info.LunarMonth << '\t' << (info.IsLeap ? 1 : 0) << '\t'
                << info.LunarDay << '\t' << info.CnMonth << '\t' << info.CnDay << '\t' << info.YearGanZhi
                << '\t' << info.Animal << '\t' << info.Constellation << '\t' << info.Holiday << '\t'
                << info.CnHoliday << '\t' << info.SolarTerm << '\t' << info.Era;
            const ArrangedDay arranged = officialArrangement(date);
            out << '\t' << arrangementMark(arranged.kind) << '\t' << arranged.holiday << '\n';
        }
        if (date == to)
            break;
    }
    return kExitOk;
}

} // namespace

int displayWidth(const std::string &text)
{
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        char32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0) {
            code = lead & 0x07;
            length = 4;
        } else if (lead >= 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xC0) {
            code = lead & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                          (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

int runCalTool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err)
{
    try {
        if (arguments.empty())
            return DescribeDay(Today(), out);
        const std::string &command = arguments[0];
        if (command == "--help" || command == "-h") {
            out << kUsage;
            return kExitOk;
        }
        if (command == "-m" || command == "--month") {
            if (arguments.size() != 2)
                throw ArgumentError{"-m 需要一个参数 YYYY-MM (expects YYYY-MM)"};
            return PrintMonth(ParseMonth(arguments[1]), out);
        }
        if (command == "--tsv") {
            if (arguments.size() != 3)
                throw ArgumentError{"--tsv 需要两个参数 FROM TO (expects FROM TO)"};
            return PrintTable(ParseDate(arguments[1]), ParseDate(arguments[2]), out);
        }
        if (!command.empty() && command[0] == '-')
            throw ArgumentError{"未知选项 (unknown option): " + command};
        if (arguments.size() != 1)
            throw ArgumentError{"参数过多 (too many arguments)"};
        return DescribeDay(ParseDate(command), out);
    } catch (const ArgumentError &error) {
        err << "qelvio-cal: " << error.message << "\n"
            << "试用 / try: qelvio-cal --help\n";
        return kExitBadArguments;
    }
}

} // namespace chncal::tool
