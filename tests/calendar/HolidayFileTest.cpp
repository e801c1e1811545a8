// The files a year's holiday arrangements come in: both forms read whole, and every kind of
// damage or foreign file refused with a message that says what and where.
#include "calendar/HolidayFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace qelvio::calendar;

namespace {

// Binary mode hands the bytes over unchanged, so a byte order mark or CRLF line ends reach the
// parser as they stand in the file.
std::string readAll(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Renders the days in their stored order as year-month-day without zero padding, then the
// arrangement mark and the holiday name, then one space. For example, an off day on 2027-10-01 for
// 国庆节 becomes "2027-10-1休国庆节 ". Comparing these strings checks dates, kinds, names and order all
// at once.
std::string listed(const YearArrangements &arrangements)
{
    std::string text;
    for (const NoticeDay &day : arrangements.days)
        text += std::to_string(day.date.year) + "-" + std::to_string(day.date.month) + "-" +
                std::to_string(day.date.day) + arrangementMark(day.kind) + day.holiday + " ";
    return text;
}

} // namespace

// QELVIO_HOLIDAYS_2027 is the path of a JSON file given by the build.
TEST(HolidayFile, TheJsonOfAYearIsReadWhole)
{
    const HolidayFile file = readHolidayText(readAll(QELVIO_HOLIDAYS_2027));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.arrangements.years, std::vector<int>{2027});
    ASSERT_EQ(file.arrangements.days.size(), 21u);
    // The 班 before 元旦 stands in December of the year before and belongs to 2027.
    EXPECT_EQ(file.arrangements.days.front().date, (CivilDate{2026, 12, 26}));
    EXPECT_EQ(file.arrangements.days.front().kind, Arrangement::WorkDay);
    EXPECT_EQ(file.arrangements.days.front().holiday, "元旦");
    // countDays gives one entry per year. Here its 18 off days and 3 working days add up to the 21
    // listed days, including the December 2026 one.
    const std::vector<YearCount> counts = countDays(file.arrangements);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(describeYear(counts[0]), "2027 年放假安排：休 18 天，班 3 天");
}

TEST(HolidayFile, EscapesByteOrderMarkAndOrderDoNotMatter)
{
    const HolidayFile file =
        readHolidayText("\xEF\xBB\xBF  {\"days\": [{\"isOffDay\": true, \"date\": \"2027-10-02\","
                        " \"name\": \"\\u56fd\\u5e86\\u8282\", \"extra\": [1, {\"a\": null}]},"
                        "{\"name\": \"\\ud840\\udc00\", \"date\": \"2027-10-01\", "
                        "\"isOffDay\": true}], \"year\": 2027}");
    ASSERT_TRUE(file.ok) << file.error;
    // The days come out sorted by date, although the input lists 10-02 before 10-01.
    EXPECT_EQ(listed(file.arrangements), "2027-10-1休\xF0\xA0\x80\x80 2027-10-2休国庆节 ");
}

// Comment lines starting with '#' and blank lines are skipped, and both CRLF and LF end a line.
// Spaces around the tabs are trimmed. Two identical lines collapse into one day. 2023-12-30 is
// counted under 2024 (its 元旦), so 2023 does not appear among the years.
TEST(HolidayFile, TheTsvFormCoversTheYearsOfItsDays)
{
    const HolidayFile file = readHolidayText("# comment\r\n"
                                             "\r\n"
                                             "2024-10-01\t休\t国庆节\r\n"
                                             "2023-12-30\t休\t元旦\r\n"
                                             "2027-01-01\t休\t元旦\n"
                                             "2027-02-14 \t 班\t春节 \n"
                                             "2027-02-14\t班\t春节\n"); // twice alike counts once
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.arrangements.years, (std::vector<int>{2024, 2027}));
    EXPECT_EQ(listed(file.arrangements),
              "2023-12-30休元旦 2024-10-1休国庆节 2027-1-1休元旦 2027-2-14班春节 ");
}

// The data file given by the build covers 2002 to 2026 without a gap (25 years) and 860 days.
TEST(HolidayFile, TheShippedDataFileIsAValidTsv)
{
    const HolidayFile file = readHolidayText(readAll(QELVIO_HOLIDAY_DATA));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.arrangements.years.front(), 2002);
    EXPECT_EQ(file.arrangements.years.back(), 2026);
    EXPECT_EQ(file.arrangements.years.size(), 25u);
    EXPECT_EQ(file.arrangements.days.size(), 860u);
}

// Every refusal must start with the same fixed prefix, contain the case's reason, and leave no
// days behind. Reasons are matched as substrings, so JSON line and column numbers count from 1. A
// 班 day on an ordinary weekday is refused. So is a year that lists only working days. Years must
// lie in 1949..2100.
TEST(HolidayFile, DamagedAndForeignFilesAreRefusedWithTheirReason)
{
    // A valid day entry, used to build broken documents around a part that is otherwise correct.
    const std::string day = R"({"name": "春节", "date": "2027-02-06", "isOffDay": true})";
    const struct
    {
        const char *name;
        std::string text;
        const char *reason;
    } cases[] = {
        {"cut short", R"({"year": 2027, "days": [)" + day, "文件意外结束"},
        {"a missing comma", "{\"year\": 2027\n \"days\": []}", "JSON 第 2 行第 2 列：应为“,”或“}”"},
        {"a trailing comma", R"({"year": 2027, "days": [)" + day + ",]}", "不应出现“]”"},
        {"a bad escape", R"({"year": 2027, "days": [{"name": "\x"}]})", "无效的转义“\\x”"},
        {"half a surrogate pair", R"({"year": 2027, "days": [{"name": "\ud800"}]})", "半个代理对"},
        {"a raw line break in a string", "{\"year\": 2027, \"days\": [{\"name\": \"a\nb\"}]}", "控制字符"},
        {"a number without digits", R"({"year": -, "days": []})", "无效的数字"},
        {"text after the object", R"({"year": 2027, "days": [)" + day + "]} {}", "多余的内容"},
        {"a member twice", R"({"year": 2027, "year": 2028, "days": []})", "成员“year”出现了两次"},
        {"deep nesting", "{\"year\": 2027, \"days\": " + std::string(100000, '['), "嵌套太深"},
        {"code page 936", "2027-01-01\t\xd0\xdd\t\xd4\xaa\xb5\xa9\n", "不是 UTF-8"},
        {"an array at the top", "[" + day + "]", "最外层应是一个对象"},
        {"another JSON object", R"({"name": "qelvio", "version": 2})", "缺少年份“year”"},
        {"a year as text", R"({"year": "2027", "days": []})", "“year”应是年份数字"},
        {"a year with a fraction", R"({"year": 2027.5, "days": []})", "“year”应是年份数字"},
        {"a year out of range", R"({"year": 3027, "days": []})", "年份 3027 不在 1949..2100 之内"},
        {"no days", R"({"year": 2027})", "缺少放假日列表“days”"},
        {"days not a list", R"({"year": 2027, "days": {}})", "“days”应是一个列表"},
        {"an empty year", R"({"year": 2027, "days": []})", "没有列出任何放假日"},
        {"a day not an object", R"({"year": 2027, "days": [)" + day + ", 5]}", "days 第 2 项不是对象"},
        {"a day without isOffDay", R"({"year": 2027, "days": [{"name": "春节", "date": "2027-02-06"}]})",
         "days 第 1 项的“isOffDay”应是 true（休）或 false（班）"},
        {"isOffDay as text",
         R"({"year": 2027, "days": [{"name": "春节", "date": "2027-02-06", "isOffDay": "true"}]})",
         "isOffDay"},
        {"no such date",
         R"({"year": 2027, "days": [{"name": "春节", "date": "2027-02-30", "isOffDay": true}]})",
         "days 第 1 项的日期“2027-02-30”无效"},
        {"a date two years on",
         R"({"year": 2027, "days": [{"name": "春节", "date": "2029-02-06", "isOffDay": true}]})",
         "日期 2029-02-06 不在 2027 年前后"},
        {"a day of the year before",
         R"({"year": 2027, "days": [{"name": "国庆节", "date": "2026-10-01", "isOffDay": true}]})",
         "2026-10-01（国庆节）属于 2026 年的安排，不属于 2027 年"},
        {"a working weekday",
         R"({"year": 2027, "days": [)" + day +
             R"(, {"name": "春节", "date": "2027-02-03", "isOffDay": false}]})",
         "2027-02-03 是星期三"},
        {"only working days",
         R"({"year": 2027, "days": [{"name": "春节", "date": "2027-02-14", "isOffDay": false}]})",
         "2027 年的安排里没有一个休息日"},
        {"an empty name", R"({"year": 2027, "days": [{"name": "", "date": "2027-02-06", "isOffDay": true}]})",
         "没有节日名称"},
        {"a tab in a name",
         R"({"year": 2027, "days": [{"name": "春\t节", "date": "2027-02-06", "isOffDay": true}]})",
         "控制字符"},
        {"a TSV kind other than 休 or 班", "2027-02-06\t休\t春节\n2027-02-07\t假\t春节\n",
         "第 2 行的“假”不是“休”或“班”"},
        {"a TSV date not padded", "2027-2-6\t休\t春节\n", "第 1 行的日期“2027-2-6”无效"},
        {"a TSV line of two columns", "# heading\n2027-02-06\t休\n", "第 2 行应有三栏"},
        {"a TSV line of four columns", "2027-02-06\t休\t春节\tx\n", "第 1 行应有三栏"},
        {"a TSV day twice, different kinds",
         "2027-02-06\t休\t春节\n2027-02-14\t班\t春节\n2027-02-06\t班\t春节\n",
         "2027-02-06 列了两次，第 1 行为“休”，第 3 行为“班”"},
        {"an empty file", "", "没有列出任何放假日"},
        {"plain text", "hello\n", "第 1 行应有三栏"},
    };
    // SCOPED_TRACE names the case in any failure, since one loop checks them all.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        const HolidayFile file = readHolidayText(test.text);
        EXPECT_FALSE(file.ok);
        // rfind with position 0 only matches at the start, so this is a starts-with test.
        EXPECT_EQ(file.error.rfind("不是放假安排文件：", 0), 0u) << file.error;
        EXPECT_NE(file.error.find(test.reason), std::string::npos) << file.error;
        EXPECT_TRUE(file.arrangements.days.empty());
    }
}

// An imported year replaces every kept day of that year. This includes a day dated in the civil
// year before, such as 2023-12-30 under 2024. Kept years absent from the import, here 2027, stay
// as they were.
TEST(HolidayFile, AnImportedYearReplacesTheKeptOneAndOthersStay)
{
    const HolidayFile kept =
        readHolidayTsv("2023-12-30\t休\t元旦\n2024-02-10\t休\t春节\n2027-01-01\t休\t元旦\n");
    ASSERT_TRUE(kept.ok) << kept.error;
    const HolidayFile newer = readHolidayTsv("2024-02-11\t休\t春节\n2024-10-01\t休\t国庆节\n");
    ASSERT_TRUE(newer.ok) << newer.error;
    const HolidayFile merged = mergeArrangements(kept.arrangements, newer.arrangements);
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_EQ(merged.arrangements.years, (std::vector<int>{2024, 2027}));
    // 2023-12-30 was 2024's 元旦: it goes with the rest of that year.
    EXPECT_EQ(listed(merged.arrangements), "2024-2-11休春节 2024-10-1休国庆节 2027-1-1休元旦 ");

    // 2026-12-27 kept as 2027's 班 and imported as 2026's 休: both years would stand, so the
    // import is refused.
    const HolidayFile refusedMerge =
        mergeArrangements(readHolidayTsv("2026-12-27\t班\t元旦\n2027-01-01\t休\t元旦\n").arrangements,
                          readHolidayTsv("2026-12-27\t休\t其他\n").arrangements);
    // The same date would belong to 2027 as kept and to 2026 as imported, so the merge fails
    // instead of keeping both.
    EXPECT_FALSE(refusedMerge.ok);
    EXPECT_NE(refusedMerge.error.find("与已导入的 2027 年安排冲突"), std::string::npos) << refusedMerge.error;
}

// Writing the arrangements out as TSV with holidayTsvText and reading that text back must give the
// same years and the same listing.
TEST(HolidayFile, TheKeptFormReadsBackAsItWasWritten)
{
    const HolidayFile file = readHolidayText(readAll(QELVIO_HOLIDAYS_2027));
    ASSERT_TRUE(file.ok) << file.error;
    const HolidayFile again = readHolidayText(holidayTsvText(file.arrangements));
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(again.arrangements.years, file.arrangements.years);
    EXPECT_EQ(listed(again.arrangements), listed(file.arrangements));
}

TEST(HolidayFile, FilesThatCannotBeReadSayWhy)
{
    // A missing path reports that it cannot be opened, and a directory reports that it is not a
    // regular file. The real file reads without error.
    EXPECT_NE(readHolidayFile("/nonexistent/2027.json").error.find("无法打开"), std::string::npos);
    EXPECT_NE(readHolidayFile("/").error.find("不是普通文件"), std::string::npos);
    EXPECT_TRUE(readHolidayFile(QELVIO_HOLIDAYS_2027).ok);
}
