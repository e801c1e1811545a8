// Runs the built qelvio-cal and checks its exit codes and output formats, and the holiday
// arrangements it imports into a data folder of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

// exitCode is −1 when the pipe cannot be opened or the tool does not exit normally.
struct RunResult
{
    int exitCode;
    std::string out;
};

// The user's own data folder is out of reach: without --data the tool sees shipped
// arrangements only. With `withErrors`, the error output comes after the output.
RunResult RunTool(const std::string &arguments, bool withErrors = false)
{
    // The command runs through the shell, so arguments are split on spaces. With errors wanted,
    // standard error joins the captured stream; otherwise it is dropped.
    const std::string command = "XDG_DATA_HOME=/nonexistent/qelvio-test " + std::string(QELVIO_CAL_PATH) +
                                " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    std::size_t count;
    // Reads until fread returns 0, appending exactly the bytes read, so the output is kept whole.
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, count);
    const int status = pclose(pipe);
    // pclose returns a wait status; WEXITSTATUS is read only after WIFEXITED confirms a normal
    // exit.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Empty pieces are kept: "a\tb\n" split on '\n' gives {"a\tb", ""}, and empty text gives one empty
// piece.
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // When no separator is left, end is npos and substr takes the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

TEST(CalTool, BadArgumentsExitWithStatusTwo)
{
    // Years 2101 and 0000, 29 February of a common year, month 13, a date without dashes, --tsv
    // with one date or dates out of order, bad -m months, an unknown option and two bare dates
    // must all be rejected.
    for (const char *arguments :
         {"2101-01-01", "0000-05-01", "2023-02-29", "2024-13-01", "20240101", "x", "--tsv 2024-01-02",
          "--tsv 2024-01-02 2024-01-01", "-m 2024-13", "-m 2101-01", "--bogus", "2024-01-01 2024-01-02"}) {
        EXPECT_EQ(RunTool(arguments).exitCode, 2) << arguments;
    }
}

TEST(CalTool, HelpAndDayDescriptionSucceed)
{
    const RunResult help = RunTool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--tsv"), std::string::npos);

    const RunResult day = RunTool("2024-02-10");
    EXPECT_EQ(day.exitCode, 0);
    EXPECT_NE(day.out.find("2024年2月10日 星期六"), std::string::npos);
    EXPECT_NE(day.out.find("正月初一"), std::string::npos);
    EXPECT_NE(day.out.find("甲辰"), std::string::npos);
    EXPECT_NE(day.out.find("春节"), std::string::npos);

    const RunResult leap = RunTool("2023-03-22");
    EXPECT_NE(leap.out.find("闰二月初一"), std::string::npos);

    const RunResult old = RunTool("1912-10-10");
    EXPECT_NE(old.out.find("民国元年"), std::string::npos);
    EXPECT_NE(RunTool("1937-07-07").out.find("民国26年"), std::string::npos);
    EXPECT_NE(RunTool("1911-10-10").out.find("宣统3年"), std::string::npos);

    // An empty string runs the tool with no arguments, which must still succeed.
    EXPECT_EQ(RunTool("").exitCode, 0);
}

TEST(CalTool, TsvHasSixteenColumnsPerDay)
{
    const RunResult result = RunTool("--tsv 2024-02-09 2024-02-10");
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 3u); // two lines and the empty rest after the last newline
    // Columns as later checks use them: 3 is the leap-month flag, 11 the festival, 12 the solar
    // term, 13 the era, 14 the 休/班 mark, 15 the arrangement's holiday.
    EXPECT_EQ(
        Split(lines[0], '\t'),
        (std::vector<std::string>{"2024-02-09", "2023", "12", "0", "30", "腊月", "三十", "甲辰", "兔", "宝瓶",
                                  "", "除夕", "", "", "", ""})); // 2024: the days off began on the 10th
    EXPECT_EQ(Split(lines[1], '\t'),
              (std::vector<std::string>{"2024-02-10", "2024", "1", "0", "1", "正月", "初一", "甲辰", "龙",
                                        "宝瓶", "", "春节", "", "", "休", "春节"}));
    const RunResult leap = RunTool("--tsv 2023-03-22 2023-03-22");
    EXPECT_EQ(Split(leap.out, '\t')[3], "1");
    const RunResult era = RunTool("--tsv 1948-05-01 1948-05-01");
    // 1948 is the 37th year of the 民国 era, shown with its period label in column 13.
    EXPECT_EQ(Split(Split(era.out, '\n')[0], '\t')[13], "[近、现代]中华民国  民国37年");
    // A working Sunday, and an ordinary day: the arrangement columns are there, empty.
    const std::vector<std::string> sunday =
        Split(Split(RunTool("--tsv 2024-02-04 2024-02-04").out, '\n')[0], '\t');
    // A working Sunday carries 班 and the holiday it makes up for.
    ASSERT_EQ(sunday.size(), 16u);
    EXPECT_EQ(sunday[14], "班");
    EXPECT_EQ(sunday[15], "春节");
    const std::vector<std::string> ordinary =
        Split(Split(RunTool("--tsv 2024-06-01 2024-06-01").out, '\n')[0], '\t');
    ASSERT_EQ(ordinary.size(), 16u);
    // On an ordinary day the arrangement columns are empty but present, so the row still has 16
    // fields.
    EXPECT_EQ(ordinary[14], "");
}

TEST(CalTool, TheDayDescriptionNamesItsArrangement)
{
    EXPECT_NE(RunTool("2024-02-04").out.find("放假：班（春节调休，上班）"), std::string::npos);
    EXPECT_NE(RunTool("2024-10-03").out.find("放假：休（国庆节）"), std::string::npos);
    EXPECT_EQ(RunTool("2024-06-01").out.find("放假"), std::string::npos);
    EXPECT_NE(RunTool("2027-02-06").out.find("放假：2027年放假安排尚未收录"), std::string::npos);
    // Grid lines: 0 is the title, 1 the weekday header, then each week's date line followed by its
    // lunar line.
    const std::vector<std::string> october = Split(RunTool("-m 2024-10").out, '\n');
    ASSERT_GE(october.size(), 4u);
    // 1 October 2024 is a Tuesday: the first week's line shows 1休 .. 5休.
    EXPECT_NE(october[2].find("1休"), std::string::npos) << october[2];
    EXPECT_NE(october[2].find("5休"), std::string::npos) << october[2];
}

TEST(CalTool, ShowsALunarFestivalOnASolarTerm)
{
    // 2026-03-20 is 二月初二 (龙抬头) and 春分.
    const RunResult day = RunTool("2026-03-20");
    // The trailing newline makes the line hold only this festival name.
    EXPECT_NE(day.out.find("节日：龙抬头\n"), std::string::npos) << day.out;
    EXPECT_NE(day.out.find("节气：春分\n"), std::string::npos) << day.out;
    const std::vector<std::string> row =
        Split(Split(RunTool("--tsv 2026-03-20 2026-03-20").out, '\n')[0], '\t');
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row[11], "龙抬头");
    EXPECT_EQ(row[12], "春分");
    // In the grid the festival takes the lunar line (third week, Friday).
    const std::vector<std::string> march = Split(RunTool("-m 2026-03").out, '\n');
    ASSERT_GE(march.size(), 8u);
    // Index 7 is the third week's lunar line: title, header, then two lines for each of weeks one
    // and two, then week three's date line (2 + 2×2 + 1).
    EXPECT_NE(march[7].find("龙抬头"), std::string::npos) << march[7];
    EXPECT_EQ(march[7].find("春分"), std::string::npos) << march[7];
    // 闰五月初五 of 2028 keeps no festival.
    EXPECT_EQ(Split(Split(RunTool("--tsv 2028-06-27 2028-06-27").out, '\n')[0], '\t')[11], "");
}

TEST(CalTool, TsvMarksDaysWithoutLunarDate)
{
    // 4 to 15 October 1582 is twelve dates, so twelve lines plus the empty rest make 13.
    const RunResult result = RunTool("--tsv 1582-10-04 1582-10-15");
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(Split(lines[0], '\t').size(), 16u);
    // A dropped date prints only the date and NONE, not the 16 columns.
    EXPECT_EQ(lines[1], "1582-10-05\tNONE");
    EXPECT_EQ(lines[10], "1582-10-14\tNONE");
    EXPECT_EQ(Split(lines[11], '\t').size(), 16u);
}

TEST(CalTool, MonthGridAlignsCjkTexts)
{
    const RunResult result = RunTool("-m 2024-06");
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Split(result.out, '\n');
    // Title, weekday header, then two lines per week (June 2024 spans six weeks).
    ASSERT_GE(lines.size(), 14u);
    EXPECT_NE(lines[0].find("2024年6月"), std::string::npos);
    EXPECT_NE(lines[3].find("儿童节"), std::string::npos);
    EXPECT_NE(lines[5].find("芒种"), std::string::npos);
    EXPECT_NE(lines[5].find("五月"), std::string::npos);
    EXPECT_NE(lines[7].find("端午节"), std::string::npos);
    // "1" sits in the Saturday column: six blank cells of eight columns first.
    EXPECT_EQ(lines[2].find_first_not_of(' '), 6u * 8u + 3u);
}

// A data folder of the test's own, removed at the end.
class DataFolder
{
  public:
    DataFolder()
    {
        // mkdtemp fills in the XXXXXX in place, hence the writable data(); if it fails, m_root
        // stays empty.
        std::string name = (std::filesystem::temp_directory_path() / "qelvio-cal-XXXXXX").string();
        if (::mkdtemp(name.data()))
            m_root = name;
    }
    ~DataFolder()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    const std::string &root() const { return m_root; }
    // Where the tool keeps imported arrangements, inside the data folder's DB3.
    std::string holidays() const { return m_root + "/DB3/holidays.tsv"; }
    std::string file(const std::string &name) const { return m_root + "/" + name; }

  private:
    std::string m_root;
};

void WriteFile(const std::string &path, const std::string &bytes)
{
    // The temporary stream closes at the end of the statement, which flushes the bytes; binary
    // mode writes newlines as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Nothing when the file is missing.
std::optional<std::string> ReadFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    // Streaming rdbuf copies the whole file, whatever its line endings.
    bytes << file.rdbuf();
    return bytes.str();
}

bool Contains(const std::string &text, const std::string &piece)
{
    return text.find(piece) != std::string::npos;
}

TEST(CalTool, ImportedHolidaysAreKeptInTheDataFolderAndShownByLaterRuns)
{
    const DataFolder folder;
    // An import needs the DB3 folder, as the failing cases below show.
    ASSERT_TRUE(std::filesystem::create_directory(folder.root() + "/DB3"));
    // Padded with spaces so it can go before or after other arguments.
    const std::string data = " --data " + folder.root() + " ";
    EXPECT_TRUE(Contains(RunTool(data + "2027-02-08").out, "放假：2027年放假安排尚未收录"));

    const RunResult imported = RunTool(data + "--import-holidays " QELVIO_HOLIDAYS_2027, true);
    EXPECT_EQ(imported.exitCode, 0) << imported.out;
    // The shipped 2027 file holds 18 days off and 3 working days.
    EXPECT_EQ(imported.out, "已导入 2027 年放假安排：休 18 天，班 3 天\n");
    const std::optional<std::string> stored = ReadFile(folder.holidays());
    ASSERT_TRUE(stored);
    // The leading newline makes 2026-12-26 start a line; a day in 2026 belongs to the 2027
    // arrangement as a working day before 元旦.
    EXPECT_TRUE(Contains(*stored, "\n2026-12-26\t班\t元旦\n2027-01-01\t休\t元旦\n")) << *stored;
    struct stat status
    {
    };
    ASSERT_EQ(::stat(folder.holidays().c_str(), &status), 0);
    // Kept arrangements are owner-only, like the lock file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Later runs read the data folder: the day, the month grid and the table show the marks.
    EXPECT_TRUE(Contains(RunTool(data + "2027-02-08").out, "放假：休（春节）"));
    EXPECT_TRUE(Contains(RunTool("-m 2027-02" + data).out, "14班"));
    EXPECT_TRUE(Contains(RunTool("--tsv 2026-12-26 2026-12-26" + data).out, "\t班\t元旦\n"));
    // Without --data the tool reads shipped arrangements only, so 2027 is still not collected
    // there.
    EXPECT_TRUE(Contains(RunTool("2027-02-08").out, "尚未收录")); // another data folder

    // A second import of the year replaces it whole.
    WriteFile(folder.file("2027.tsv"), "2027-10-01\t休\t国庆节\n");
    const RunResult again = RunTool(data + "--import-holidays " + folder.file("2027.tsv"), true);
    EXPECT_EQ(again.exitCode, 0) << again.out;
    // The new file has one day off and no working days, and the spring festival days of the first
    // import are gone.
    EXPECT_EQ(again.out, "已导入 2027 年放假安排：休 1 天，班 0 天\n");
    const std::string february = RunTool(data + "2027-02-08").out;
    EXPECT_FALSE(Contains(february, "放假")) << february;
    EXPECT_TRUE(Contains(RunTool(data + "2027-10-01").out, "放假：休（国庆节）"));
}

TEST(CalTool, ImportsThatCannotBeDoneExitWithStatusTwoAndChangeNothing)
{
    const std::string kept = "2027-10-01\t休\t国庆节\n";
    const struct
    {
        const char *name;
        bool withDb3;
        std::optional<std::string> stored; // DB3/holidays.tsv before
        std::string file;                  // the file imported
        std::string arguments;             // after --data; FILE stands for the file
        const char *message;
    } cases[] = {
        {"a damaged JSON file", true, kept, R"({"year": 2027, "days": [)", "--import-holidays FILE",
         "不是放假安排文件：JSON 第 1 行"},
        {"a foreign JSON file", true, std::nullopt, R"({"name": "x"})", "--import-holidays FILE", "缺少年份"},
        {"a TSV of a bad kind", true, kept, "2028-01-01\t假\t元旦\n", "--import-holidays FILE",
         "不是“休”或“班”"},
        {"no such file", true, kept, "", "--import-holidays /nonexistent/2027.json", "无法打开"},
        {"no file named", true, kept, "", "--import-holidays", "需要一个参数 FILE"},
        {"a data folder without DB3", false, std::nullopt, kept, "--import-holidays FILE", "没有 DB3 文件夹"},
        {"kept arrangements damaged", true, std::string("2027-10-01\t休"), kept, "--import-holidays FILE",
         "为免覆盖它，这次没有导入"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const DataFolder folder;
        if (test.withDb3) {
            ASSERT_TRUE(std::filesystem::create_directory(folder.root() + "/DB3"));
        }
        if (test.stored)
            WriteFile(folder.holidays(), *test.stored);
        WriteFile(folder.file("import"), test.file);
        std::string arguments = test.arguments;
        // FILE, four characters, is replaced with this case's import path.
        if (const std::size_t at = arguments.find("FILE"); at != std::string::npos)
            arguments.replace(at, 4, folder.file("import"));
        const RunResult result = RunTool("--data " + folder.root() + " " + arguments, true);
        EXPECT_EQ(result.exitCode, 2);
        // rfind from position 0 checks that the output begins with the tool's name.
        EXPECT_EQ(result.out.rfind("qelvio-cal: ", 0), 0u) << result.out;
        EXPECT_TRUE(Contains(result.out, test.message)) << result.out;
        // The stored file must be byte-for-byte as before, and still absent where it was absent.
        EXPECT_EQ(ReadFile(folder.holidays()), test.stored);
    }
    // A data folder that does not exist, and --data with no value, are rejected too.
    EXPECT_EQ(RunTool("--data /nonexistent/qelvio 2024-01-01").exitCode, 2);
    EXPECT_EQ(RunTool("--data").exitCode, 2);
}

TEST(CalTool, DamagedKeptArrangementsAreReportedAndTheShippedOnesShown)
{
    const DataFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.root() + "/DB3"));
    // A line with only two fields makes the kept file unreadable.
    WriteFile(folder.holidays(), "2024-02-10\t休\n");
    const RunResult result = RunTool("--data " + folder.root() + " 2024-02-10", true);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.out, "无法读取，只用自带的放假安排")) << result.out;
    EXPECT_TRUE(Contains(result.out, "放假：休（春节）")) << result.out;
    // The unreadable file is reported but left untouched.
    EXPECT_EQ(ReadFile(folder.holidays()), "2024-02-10\t休\n");
}

} // namespace
