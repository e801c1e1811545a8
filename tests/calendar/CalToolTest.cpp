// Runs the built qelvio-cal and checks its exit codes and output formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct RunResult
{
    int exitCode;
    std::string out;
};

RunResult RunTool(const std::string &arguments)
{
    const std::string command = std::string(QELVIO_CAL_PATH) + " " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string out;
    char buffer[4096];
    std::size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, count);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

TEST(CalTool, BadArgumentsExitWithStatusTwo)
{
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

    EXPECT_EQ(RunTool("").exitCode, 0);
}

TEST(CalTool, TsvHasSixteenColumnsPerDay)
{
    const RunResult result = RunTool("--tsv 2024-02-09 2024-02-10");
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 3u); // two lines and the empty rest after the last newline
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
    EXPECT_EQ(Split(Split(era.out, '\n')[0], '\t')[13], "[近、现代]中华民国  民国37年");
    // A working Sunday, and an ordinary day: the arrangement columns are there, empty.
    const std::vector<std::string> sunday =
        Split(Split(RunTool("--tsv 2024-02-04 2024-02-04").out, '\n')[0], '\t');
    ASSERT_EQ(sunday.size(), 16u);
    EXPECT_EQ(sunday[14], "班");
    EXPECT_EQ(sunday[15], "春节");
    const std::vector<std::string> ordinary =
        Split(Split(RunTool("--tsv 2024-06-01 2024-06-01").out, '\n')[0], '\t');
    ASSERT_EQ(ordinary.size(), 16u);
    EXPECT_EQ(ordinary[14], "");
}

TEST(CalTool, TheDayDescriptionNamesItsArrangement)
{
    EXPECT_NE(RunTool("2024-02-04").out.find("放假：班（春节调休，上班）"), std::string::npos);
    EXPECT_NE(RunTool("2024-10-03").out.find("放假：休（国庆节）"), std::string::npos);
    EXPECT_EQ(RunTool("2024-06-01").out.find("放假"), std::string::npos);
    EXPECT_NE(RunTool("2027-02-06").out.find("放假：2027年放假安排尚未收录"), std::string::npos);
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
    EXPECT_NE(march[7].find("龙抬头"), std::string::npos) << march[7];
    EXPECT_EQ(march[7].find("春分"), std::string::npos) << march[7];
    // 闰五月初五 of 2028 keeps no festival.
    EXPECT_EQ(Split(Split(RunTool("--tsv 2028-06-27 2028-06-27").out, '\n')[0], '\t')[11], "");
}

TEST(CalTool, TsvMarksDaysWithoutLunarDate)
{
    const RunResult result = RunTool("--tsv 1582-10-04 1582-10-15");
    ASSERT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Split(result.out, '\n');
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(Split(lines[0], '\t').size(), 16u);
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

} // namespace
