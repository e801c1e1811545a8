/*
 * Parses the qelvio-cal command line and prints Chinese calendar information for a day, a month
 * grid or a range of days, or imports holiday arrangements into the data folder. runCalTool takes
 * `--data DIR` out of the arguments first and settles the folder. It then dispatches on the first
 * remaining argument. Every parse or command failure is thrown as an ArgumentError and caught only
 * in runCalTool, which turns it into exit status 2. Stored arrangements are installed before any
 * day is marked, so the output here agrees with the program. Imports merge with the stored file
 * and replace it through a temporary file in the same folder.
 */
#include "calendar/tool/CalTool.h"

#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/HolidayFile.h"
#include "calendar/LunarDate.h"
#include "calendar/OfficialHolidays.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvio::calendar::tool {

namespace {

// Terminal columns per day in the month grid; the title line is centred over seven of them (56
// columns).
constexpr int kCellWidth = 8;

constexpr const char *kUsage =
    "用法 / Usage:\n"
    "  qelvio-cal                      今天的农历信息 (today)\n"
    "  qelvio-cal YYYY-MM-DD           某一天的农历信息 (one day)\n"
    "  qelvio-cal -m YYYY-MM           月历，每天附农历 (month grid)\n"
    "  qelvio-cal --tsv FROM TO        逐日制表输出 (tab-separated, FROM/TO as YYYY-MM-DD)\n"
    "  qelvio-cal --import-holidays FILE\n"
    "                                  导入放假安排 (import a year's holiday arrangements:\n"
    "                                  holiday-cn JSON or date<TAB>休|班<TAB>holiday lines)\n"
    "  qelvio-cal --help               显示本说明\n"
    "  --data DIR                      数据文件夹，默认与 Qelvio 相同 (the data folder;\n"
    "                                  default: the program's, ~/.local/share/qelvio)\n"
    "\n"
    "年份范围 1..2100。1582-10-15 以前的日期按儒略历读取。\n"
    "Years 1..2100. Dates before 1582-10-15 are read as Julian dates.\n"
    "TSV columns: date, lunar year, lunar month, leap (1/0), lunar day, CnMonth, CnDay,\n"
    "YearGanZhi, Animal, Constellation, Holiday, CnHoliday, SolarTerm, Era,\n"
    "Arrangement (休 day off, 班 working weekend day, or empty), its holiday.\n"
    "放假安排：国务院办公厅通知 2002-2026 年，及导入数据文件夹 DB3/holidays.tsv 的年份。\n"
    "Holiday arrangements: the notices of 2002-2026, and the years imported into DB3/holidays.tsv.\n"
    "Exit status: 0 success, 2 bad arguments or a file that could not be imported.\n";

// Appended to the data folder, hence the leading slash.
constexpr const char *kHolidaysFile = "/DB3/holidays.tsv";

// Thrown by parsers and commands and caught in runCalTool, which prints the message and returns
// kExitBadArguments.
struct ArgumentError
{
    std::string message;
    // A file that could not be imported is no misuse of the tool: no pointer to --help.
    bool showUsageHint = true;
};

// Takes the whole of `text` as a decimal int. Lengths outside minDigits..maxDigits, trailing
// characters and overflow give nullopt. from_chars accepts a leading '-', so "-5" gives -5 and the
// range checks that follow must reject it.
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
    // The date splits at the first two dashes. "2026-2-14" gives year "2026", month "2", day "14".
    // A third dash stays in the day part ("14-1"), where ParseNumber rejects it.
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
    // The year range is checked before validity, so out-of-range years get the range message and
    // not "no such date".
    CheckYear(*year, text);
    if (!isValidGregorianDate(*year, *month, *day))
        throw ArgumentError{"没有这一天 (no such date): " + text};
    return {*year, *month, *day};
}

CivilDate ParseMonth(const std::string &text)
{
    // "2026-02" gives {2026, 2, 1}; "2026-02-01" fails because "02-01" is longer than two digits.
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
    // Local time, not UTC, so "today" matches the user's wall clock near midnight.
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
    // Zero-pads the year to four digits so TSV dates sort as text: year 5, month 1, day 2 gives
    // "0005-01-02".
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
    // When ComputeDayInfo fails, only the Gregorian line and the "no lunar date" line are printed.
    // When it succeeds without a lunar date, the year names, constellation, festivals and
    // arrangement still follow.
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
    // Chinese festivals come first and the other holiday is joined with "、", so both show on one
    // line when a day has both.
    std::string festivals = info.CnHoliday;
    if (!info.Holiday.empty())
        festivals += (festivals.empty() ? "" : "、") + info.Holiday;
    if (!festivals.empty())
        out << "节日：" << festivals << "\n";
    if (!info.SolarTerm.empty())
        out << "节气：" << info.SolarTerm << "\n";
    if (!info.Era.empty())
        out << "纪年：" << info.Era << "\n";
    // An official day off or make-up working day is printed with its holiday. Otherwise the "not
    // yet included" line appears only for years after the first announced one whose notice is
    // missing, so earlier years print nothing.
    const ArrangedDay arranged = officialArrangement(date);
    if (arranged.kind == Arrangement::DayOff)
        out << "放假：休（" << arranged.holiday << "）\n";
    else if (arranged.kind == Arrangement::WorkDay)
        out << "放假：班（" << arranged.holiday << "调休，上班）\n";
    else if (date.year > firstAnnouncedYear() && !isArrangementAnnounced(date.year))
        // Never a guess: the notice for a year comes out in the November before it.
        out << "放假：" << date.year << "年放假安排尚未收录\n";
    return kExitOk;
}

std::string PadCentered(const std::string &text, int width)
{
    // Centres by display width, not bytes. Width 8 and text width 4 gives 2 spaces on each side;
    // free 3 gives 1 left and 2 right. Text wider than the cell is returned as is, which shifts
    // the rest of that row.
    const int free = width - displayWidth(text);
    if (free <= 0)
        return text;
    const int left = free / 2;
    return std::string(left, ' ') + text + std::string(free - left, ' ');
}

// Trailing spaces make copied terminal text messy.
void WriteLine(std::ostream &out, std::string line)
{
    // Stripping happens after padding, so the blank cells at the end of a short week leave no
    // trailing spaces.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    out << line << "\n";
}

// Each week is written as two lines: day numbers with their arrangement marks, then the lunar
// texts under them. The two strings grow cell by cell in step.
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
    // Leading blank cells come from firstCellOffset. A 31-day month with offset 3 fills 34 cells:
    // four full weeks and a last week of six.
    for (; column < leadingBlanks; ++column) {
        days += std::string(kCellWidth, ' ');
        lunar += std::string(kCellWidth, ' ');
    }
    for (int day = 1; day <= length; ++day) {
        std::string line;
        // A day whose lunar information cannot be computed keeps an empty lunar cell but still
        // shows its number.
        if (info.ComputeDayInfo(first.year, first.month, day))
            line = info.LunarLineText().text;
        days += PadCentered(std::to_string(day) +
                                arrangementMark(officialArrangement({first.year, first.month, day}).kind),
                            kCellWidth);
        lunar += PadCentered(line, kCellWidth);
        // flushWeek resets column to 0, so the check after the loop only sees a part-filled last
        // week.
        if (++column == 7)
            flushWeek();
    }
    if (column > 0)
        flushWeek();
    return kExitOk;
}

int PrintTable(const CivilDate &from, const CivilDate &to, std::ostream &out)
{
    // Checked before the loop because the loop stops only on equality with `to`; a reversed range
    // would otherwise never end.
    if (to < from)
        throw ArgumentError{"结束日期早于开始日期 (TO is before FROM): " + IsoDate(from) + " " + IsoDate(to)};
    TChnCal info;
    for (CivilDate date = from;; date = addGregorianDays(date, 1)) {
        out << IsoDate(date);
        // Rows without lunar information have just the date and NONE, without the arrangement
        // columns. Readers must allow two column counts.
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
        // The range is inclusive: FROM equal to TO prints one row.
        if (date == to)
            break;
    }
    return kExitOk;
}

// Anything standing under the name, a link to nowhere included: what is there and cannot
// be read must not be replaced.
bool IsPresent(const std::string &path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // symlink_status does not follow links, so a dangling link counts as present. Any error other
    // than "no such file" also counts as present, so callers leave an unreadable entry alone
    // rather than replace it.
    return error ? error != std::errc::no_such_file_or_directory
                 : status.type() != std::filesystem::file_type::not_found;
}

// The program's whole-file writing (support/FileWrite) without Qt: a temporary file in the
// same folder, synced, renamed over the name, private to the user. A crash leaves the old
// file or the new one; a link at the name is replaced, never followed.
bool ReplaceFileWhole(const std::string &path, const std::string &bytes, std::string *error)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's folder so the rename stays on one file system.
    // mkstemp fills in the XXXXXX and opens the file exclusively.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int handle = ::mkstemp(temporary.data());
    auto fail = [&](int code) {
        *error = "无法写入“" + path + "”：" + std::strerror(code);
        return false;
    };
    if (handle < 0)
        return fail(errno);
    // Loops because write may store fewer bytes than asked; EINTR retries the same chunk.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(handle, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A write returning 0 sets no errno, so it is reported as ENOSPC.
            const int code = count < 0 ? errno : ENOSPC;
            ::close(handle);
            ::unlink(temporary.c_str());
            return fail(code);
        }
        written += std::size_t(count);
    }
    // Permissions and data are settled before the rename, so the name never points at a partly
    // written or wider-readable file.
    if (::fchmod(handle, 0600) != 0 || ::fsync(handle) != 0) {
        const int code = errno;
        ::close(handle);
        ::unlink(temporary.c_str());
        return fail(code);
    }
    // A failed close may mean lost data, so it aborts the replacement like a failed rename; the
    // temporary file is removed in both cases.
    if (::close(handle) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}

// The imported years of the data folder, so the tool marks days as the program does. A file
// that cannot be read leaves the shipped arrangements, with a word on the error output.
void InstallStoredHolidays(const std::string &dataFolder, std::ostream &err)
{
    const std::string path = dataFolder + kHolidaysFile;
    // No stored file means only the shipped arrangements, with no message.
    if (!IsPresent(path))
        return;
    const HolidayFile stored = readHolidayFile(path);
    if (stored.ok)
        installArrangements(stored.arrangements);
    else
        err << "qelvio-cal: 已导入的放假安排“" << path << "”无法读取，只用自带的放假安排：" << stored.error
            << "\n";
}

int ImportHolidays(const std::string &dataFolder, const std::string &file, std::ostream &out)
{
    std::error_code unreadable;
    // The import needs the DB3 folder made by the program; the file is never created in an
    // unprepared folder.
    if (!std::filesystem::is_directory(dataFolder + "/DB3", unreadable))
        throw ArgumentError{
            "数据文件夹“" + dataFolder + "”里没有 DB3 文件夹，请先启动一次 Qelvio (no DB3 folder)", false};
    // The import file is read and checked before the stored file is touched.
    const HolidayFile imported = readHolidayFile(file);
    if (!imported.ok)
        throw ArgumentError{"无法导入“" + file + "”：" + imported.error, false};
    const std::string path = dataFolder + kHolidaysFile;
    YearArrangements stored;
    // An unreadable stored file stops the import instead of being treated as empty, which would
    // drop the years it holds.
    if (IsPresent(path)) {
        const HolidayFile current = readHolidayFile(path);
        if (!current.ok)
            throw ArgumentError{"已导入的放假安排“" + path + "”无法读取（" + current.error +
                                    "）。为免覆盖它，这次没有导入；请修复或移走这个文件后再试",
                                false};
        stored = current.arrangements;
    }
    // Merging may itself fail (reported through `ok`). Nothing is written in that case.
    const HolidayFile merged = mergeArrangements(stored, imported.arrangements);
    if (!merged.ok)
        throw ArgumentError{"无法导入“" + file + "”：" + merged.error, false};
    std::string error;
    if (!ReplaceFileWhole(path, holidayTsvText(merged.arrangements), &error))
        throw ArgumentError{error, false};
    // Counts describe the years in the imported file, not everything now stored.
    for (const YearCount &count : countDays(imported.arrangements))
        out << "已导入 " << describeYear(count) << "\n";
    return kExitOk;
}

} // namespace

// Uses `programFolder` only when it already has a DB3 folder. XDG_DATA_HOME is used only when set
// and absolute. Otherwise HOME/.local/share is used, so an empty HOME gives
// "/.local/share/qelvio".
std::string defaultDataFolder(const std::string &programFolder)
{
    std::error_code error;
    if (!programFolder.empty() && std::filesystem::is_directory(programFolder + "/DB3", error))
        return programFolder;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    std::string base = dataHome ? dataHome : "";
    if (base.empty() || base.front() != '/') {
        const char *home = std::getenv("HOME");
        base = std::string(home && *home ? home : "") + "/.local/share";
    }
    return base + "/qelvio";
}

int displayWidth(const std::string &text)
{
    int width = 0;
    // Decodes UTF-8 by hand from the lead byte. A stray continuation byte counts as one column,
    // and a sequence cut off at the end is decoded from what is there.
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
        // Code points in the listed ranges take two terminal columns, all others one. "农历" gives 4
        // and "12" gives 2.
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                          (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

int runCalTool(const std::vector<std::string> &given, std::ostream &out, std::ostream &err,
               const std::string &programFolder)
{
    try {
        // --data DIR may stand anywhere; the rest is the command.
        std::vector<std::string> arguments;
        std::optional<std::string> dataFolder;
        // `--data DIR` is removed wherever it stands. `2026-02-14 --data /x` leaves ["2026-02-14"]
        // as the command. The folder must exist, and it may be given only once.
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (given[i] != "--data") {
                arguments.push_back(given[i]);
                continue;
            }
            if (dataFolder)
                throw ArgumentError{"--data 只能给一次 (--data given twice)"};
            if (i + 1 >= given.size() || given[i + 1].empty())
                throw ArgumentError{"--data 需要一个参数 DIR (expects DIR)"};
            dataFolder = given[++i];
            std::error_code unreadable;
            if (!std::filesystem::is_directory(*dataFolder, unreadable))
                throw ArgumentError{"没有这个数据文件夹 (no such data folder): " + *dataFolder};
        }
        // The folder is settled before dispatch, so help and import see the same folder as the day
        // commands.
        const std::string folder = dataFolder ? *dataFolder : defaultDataFolder(programFolder);
        const std::string command = arguments.empty() ? std::string() : arguments[0];
        // Help and import return before stored arrangements are installed, so a broken stored file
        // cannot block an import that would replace its years.
        if (command == "--help" || command == "-h") {
            out << kUsage;
            return kExitOk;
        }
        if (command == "--import-holidays") {
            if (arguments.size() != 2)
                throw ArgumentError{"--import-holidays 需要一个参数 FILE (expects FILE)"};
            return ImportHolidays(folder, arguments[1], out);
        }
        InstallStoredHolidays(folder, err);
        if (arguments.empty())
            return DescribeDay(Today(), out);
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
        // Unknown options are rejected before the argument count, so "-x" gets "unknown option"
        // and not "too many arguments".
        if (!command.empty() && command[0] == '-')
            throw ArgumentError{"未知选项 (unknown option): " + command};
        if (arguments.size() != 1)
            throw ArgumentError{"参数过多 (too many arguments)"};
        return DescribeDay(ParseDate(command), out);
    } catch (const ArgumentError &error) {
        err << "qelvio-cal: " << error.message << "\n";
        if (error.showUsageHint)
            err << "试用 / try: qelvio-cal --help\n";
        // All argument and import errors share status 2; the --help hint is shown only for misuse.
        return kExitBadArguments;
    }
}

} // namespace qelvio::calendar::tool
