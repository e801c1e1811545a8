// Gregorian and lunar festivals, solar-term labels and reign-era texts.
#include "calendar/Festivals.h"
#include "calendar/EraTable.h"
#include "calendar/LunarDate.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qelvio::calendar;

namespace {

// Returns "?" when the conversion fails, so a failed conversion can never match any expected text.
// That includes the empty text, which several cases below expect for days that do have a lunar
// date but no festival.
std::string LunarFestivalOn(const CivilDate &date)
{
    LunarDate lunar;
    if (!GregorianToLunar(date.year, date.month, date.day, lunar))
        return "?";
    return LunarFestivalOf(lunar, date);
}

// Pairs a civil date with the label expected for it; an empty text means the date has no label at
// all.
struct TextCase
{
    CivilDate date;
    const char *text;
};

// Several cases are nth-weekday festivals. In 2024, 1 May is a Wednesday, so 5, 12 and 19 May are
// the first three Sundays and only the 12th is 母亲节. In the same way, 16 June is the third Sunday
// of June and 28 November is the fourth Thursday; the neighbouring same weekdays must stay empty.
TEST(Festivals, GregorianFestivalsIncludeNthWeekdays)
{
    const TextCase cases[] = {
        {{2024, 1, 1}, "元旦节"},   {{2024, 5, 1}, "劳动节"},   {{2024, 5, 12}, "母亲节"},
        {{2024, 6, 16}, "父亲节"},  {{2024, 11, 28}, "感恩节"}, {{2024, 5, 5}, ""},
        {{2024, 5, 19}, ""},        {{2024, 6, 9}, ""},         {{2024, 11, 21}, ""},
        {{2024, 12, 25}, "圣诞节"}, {{2024, 10, 31}, "万圣节"}, {{2024, 11, 8}, "记者日"},
        {{2024, 2, 14}, "情人节"},  {{2024, 7, 2}, ""},
    };
    // Every case lies in 2024, so the failure message names only the month and day.
    for (const TextCase &c : cases)
        EXPECT_EQ(GregorianFestivalOf(c.date.day, c.date), c.text) << c.date.month << "-" << c.date.day;
}

// 除夕 is the last day of 腊月, whether that month has 29 or 30 days, so the lunar month's length
// decides which day gets it.
TEST(Festivals, LunarFestivalsFollowTheLunarDate)
{
    const TextCase cases[] = {
        {{2024, 2, 10}, "春节"},
        {{2024, 2, 9}, "除夕"},
        {{2024, 2, 24}, "元宵节"},
        {{2024, 6, 10}, "端午节"},
        {{2024, 8, 10}, "七夕节"},
        {{2024, 9, 17}, "中秋节"},
        {{2024, 10, 11}, "重阳节"},
        {{2025, 1, 7}, "腊八节"},
        {{2025, 1, 28}, "除夕"},
        {{2024, 3, 11}, "龙抬头"},
        {{2024, 4, 11}, "上巳节"},
        {{2024, 8, 18}, "中元节"},
        {{2024, 11, 1}, "寒衣节"},
        {{2024, 11, 15}, "下元节"},
        {{2025, 1, 22}, "小年"},
        // 廿九 of a 30-day 腊月 (2025-01-28 above is 廿九 of a 29-day one).
        {{2024, 2, 8}, ""},
        {{2024, 2, 11}, ""},
        // 2100's 腊月 ends in 2101, which has no lunar date: no 除夕.
        {{2100, 12, 31}, ""},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(LunarFestivalOn(c.date), c.text) << c.date.year << "-" << c.date.month << "-" << c.date.day;
}

TEST(Festivals, LeapMonthsKeepNoFestivalButNewYearsEve)
{
    // Both calls give the same lunar month and day; only the leap flag differs, and that flag
    // alone removes 中秋节.
    EXPECT_EQ(LunarFestivalOf({1900, 8, 15, false}, {1900, 9, 8}), "中秋节");
    EXPECT_EQ(LunarFestivalOf({1900, 8, 15, true}, {1900, 10, 8}), "");
    // Find 闰八月十五 of 1900 (its leap month is the eighth) and check it.
    bool found = false;
    // Walks day by day from 1 September through the end of November 1900, a span that contains the
    // whole leap eighth month.
    for (CivilDate date{1900, 9, 1}; date.month <= 11; date = addGregorianDays(date, 1)) {
        LunarDate lunar;
        // Every day of the walk must convert, so a gap in the conversion fails here rather than
        // skipping the check.
        ASSERT_TRUE(GregorianToLunar(date.year, date.month, date.day, lunar));
        if (lunar.isLeap && lunar.month == 8 && lunar.day == 15) {
            EXPECT_EQ(LunarFestivalOf(lunar, date), "");
            found = true;
        }
    }
    // Guards against the loop passing without ever reaching 闰八月十五, which would leave the check
    // inside it unexercised.
    EXPECT_TRUE(found);
    // A leap twelfth month would end the year itself: its last day is 除夕, and its
    // other days keep nothing (2024-02-10 is 正月初一).
    EXPECT_EQ(LunarFestivalOf({2023, 12, 30, true}, {2024, 2, 9}), "除夕");
    EXPECT_EQ(LunarFestivalOf({2023, 12, 23, true}, {2024, 2, 2}), "");
    EXPECT_EQ(LunarFestivalOf({2023, 12, 8, true}, {2024, 1, 18}), "");
}

// Each date is checked against both the table-based label function and the reference one, so the
// two must agree. 2024-02-05 is the day after 立春 and must stay empty.
TEST(Festivals, SolarTermLabels)
{
    const TextCase cases[] = {
        {{2024, 2, 4}, "立春"},  {{2024, 12, 21}, "冬至"}, {{2024, 2, 5}, ""},     {{2024, 1, 6}, "小寒"},
        {{2024, 1, 20}, "大寒"}, {{2024, 12, 6}, "大雪"},  {{2024, 4, 4}, "清明"}, {{2024, 6, 21}, "夏至"},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(SolarTermLabelOf(c.date), c.text) << c.date.month << "-" << c.date.day;
        EXPECT_EQ(reference::SolarTermLabelOf(c.date), c.text) << c.date.month << "-" << c.date.day;
    }
}

// The cases are not in year order, and 1909 appears twice. Each lookup must therefore give the
// same text whatever year was asked for before it. The first year of an era reads 元年; later years
// use the digit. Year 0 and years from 1949 on have no text.
TEST(Festivals, EraTextsWalkTheTableInItsOwnOrder)
{
    const std::pair<int, const char *> cases[] = {
        {1909, "[清] 溥仪 宣统元年"},
        {1911, "[清] 溥仪 宣统3年"},
        {1912, "[近、现代]中华民国  民国元年"},
        {1937, "[近、现代]中华民国  民国26年"},
        {1948, "[近、现代]中华民国  民国37年"},
        {1949, ""},
        {2024, ""},
        {0, ""},
        {1, "[西汉]汉平帝 刘衎 元始元年"},
        {2, "[西汉]汉平帝 刘衎 元始2年"},
        {1271, "[南宋]宋度宗 赵禥 咸淳7年"},
        {1280, "[元]元世祖 忽必烈 至元10年"},
        {1909, "[清] 溥仪 宣统元年"},
        {10, "[新] 王莽 始建国2年"},
        {1582, "[明]明神宗 朱翊钧 万历10年"},
    };
    for (const auto &[year, text] : cases)
        EXPECT_EQ(EraYearText(year), text) << year;
}

TEST(Festivals, EraTableRowsFromYearOneCarryRulers)
{
    const auto rows = EraTable();
    // 394 rows, starting at year 1. The last row starts in 1949, although EraYearText(1949) itself
    // is empty.
    ASSERT_EQ(rows.size(), 394u);
    EXPECT_EQ(rows.front().startYear, 1);
    EXPECT_EQ(rows.back().startYear, 1949);
    std::vector<int> emptyTitles, emptyNames;
    // Every row must have a dynasty and an era name. Titles and personal names may be empty, but
    // only in the rows listed below.
    for (const EraRow &row : rows) {
        EXPECT_GT(std::strlen(row.dynasty), 0u);
        EXPECT_GT(std::strlen(row.eraName), 0u);
        if (std::strlen(row.title) == 0)
            emptyTitles.push_back(row.startYear);
        if (std::strlen(row.personalName) == 0)
            emptyNames.push_back(row.startYear);
    }
    // Rows are visited in table order, so these start years also pin down the order in which empty
    // fields occur.
    EXPECT_EQ(emptyTitles, (std::vector<int>{9, 14, 20, 1909}));
    EXPECT_EQ(emptyNames, (std::vector<int>{1912, 1949}));
}

} // namespace
