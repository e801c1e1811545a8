// Anniversary occurrences by lunar date, solar date and once, with the rules for
// leap months, short months and 29 February, and the words the list shows.
#include "calendar/Anniversary.h"
#include "calendar/LunarDate.h"

#include <gtest/gtest.h>

using namespace qelvio::calendar;

namespace {

Anniversary make(Repeat repeat, CivilDate date, const char *title = "纪念")
{
    Anniversary anniversary;
    anniversary.title = title;
    anniversary.repeat = repeat;
    anniversary.date = date;
    if (repeat == Repeat::Lunar) {
        EXPECT_TRUE(setLunarFromDate(anniversary));
    }
    return anniversary;
}

struct OccurrenceCase
{
    const char *what;
    Repeat repeat;
    CivilDate date;
    CivilDate from;
    CivilDate expected;
};

TEST(Anniversary, NextOccurrenceFollowsTheRules)
{
    const OccurrenceCase cases[] = {
        // 2024-02-10 is 正月初一; ICU's Chinese calendar puts the 2027 New Year a month off.
        {"lunar new year 2027", Repeat::Lunar, {2024, 2, 10}, {2026, 3, 1}, {2027, 2, 6}},
        {"lunar new year 2026", Repeat::Lunar, {2024, 2, 10}, {2025, 2, 1}, {2026, 2, 17}},
        {"mid-autumn 2025", Repeat::Lunar, {2024, 9, 17}, {2025, 1, 1}, {2025, 10, 6}},
        {"lunar, on the day itself", Repeat::Lunar, {2024, 9, 17}, {2025, 10, 6}, {2025, 10, 6}},
        // 闰四月初八 2020: 2021 has no leap fourth month, 2020 itself does.
        {"leap month absent", Repeat::Lunar, {2020, 5, 30}, {2020, 6, 1}, {2021, 5, 19}},
        {"leap month present", Repeat::Lunar, {2020, 5, 30}, {2020, 1, 1}, {2020, 5, 30}},
        // 闰二月初一 2023 (2023-03-22) again in the ordinary 二月 of 2024.
        {"leap month to ordinary", Repeat::Lunar, {2023, 3, 22}, {2023, 4, 1}, {2024, 3, 10}},
        // 腊月三十 (2024-02-09); the 腊月 of lunar 2024 has 29 days: 除夕 2025-01-28.
        {"day 30 in a 29-day month", Repeat::Lunar, {2024, 2, 9}, {2024, 3, 1}, {2025, 1, 28}},
        {"solar", Repeat::Solar, {1990, 10, 1}, {2026, 10, 2}, {2027, 10, 1}},
        {"29 February, common year", Repeat::Solar, {2024, 2, 29}, {2025, 1, 1}, {2025, 2, 28}},
        {"29 February, leap year", Repeat::Solar, {2024, 2, 29}, {2027, 3, 1}, {2028, 2, 29}},
        {"not before it began", Repeat::Solar, {2030, 5, 1}, {2026, 1, 1}, {2030, 5, 1}},
        {"once, ahead", Repeat::Once, {2026, 12, 24}, {2026, 12, 1}, {2026, 12, 24}},
    };
    for (const OccurrenceCase &item : cases) {
        SCOPED_TRACE(item.what);
        CivilDate next;
        ASSERT_TRUE(nextOccurrence(make(item.repeat, item.date), item.from, next));
        EXPECT_EQ(next, item.expected);
    }
}

TEST(Anniversary, PastOneOffAndDatesBeyondTheEngineHaveNoNextOccurrence)
{
    CivilDate next;
    EXPECT_FALSE(nextOccurrence(make(Repeat::Once, {2026, 1, 1}), {2026, 1, 2}, next));
    EXPECT_FALSE(nextOccurrence(make(Repeat::Lunar, {2024, 2, 10}), {2100, 12, 1}, next));
}

TEST(Anniversary, EveryLunarOccurrenceHasItsLunarDate)
{
    // 八月十五 over a century, each checked back through the engine.
    const Anniversary midAutumn = make(Repeat::Lunar, {2000, 9, 12});
    const auto days = occurrencesBetween(midAutumn, {2000, 1, 1}, {2099, 12, 31});
    ASSERT_EQ(days.size(), 100u);
    for (const CivilDate &day : days) {
        LunarDate lunar;
        ASSERT_TRUE(GregorianToLunar(day.year, day.month, day.day, lunar));
        EXPECT_EQ(lunar.month, 8);
        EXPECT_EQ(lunar.day, 15);
        EXPECT_FALSE(lunar.isLeap);
    }
}

TEST(Anniversary, ALeapMonthDateIsInTheLeapMonthExactlyInTheYearsThatHaveIt)
{
    // 闰四月初八 2020: every year on 四月初八, in the leap fourth month when the year has one.
    const auto days = occurrencesBetween(make(Repeat::Lunar, {2020, 5, 30}), {2020, 1, 1}, {2099, 12, 31});
    ASSERT_EQ(days.size(), 80u);
    int inLeapMonth = 0;
    for (const CivilDate &day : days) {
        LunarDate lunar;
        ASSERT_TRUE(GregorianToLunar(day.year, day.month, day.day, lunar));
        EXPECT_EQ(lunar.month, 4);
        EXPECT_EQ(lunar.day, 8);
        EXPECT_EQ(lunar.isLeap, LeapMonthOf(lunar.year) == 4) << day.year;
        inLeapMonth += lunar.isLeap ? 1 : 0;
    }
    EXPECT_GE(inLeapMonth, 1);
}

TEST(Anniversary, RuleAndAgeInWords)
{
    const Anniversary birthday = make(Repeat::Lunar, {1996, 9, 27}, "妈妈生日");
    EXPECT_EQ(ruleText(birthday), "每年农历八月十五");
    EXPECT_EQ(ageText(birthday, {2026, 9, 25}), "30岁");
    EXPECT_EQ(ruleText(make(Repeat::Lunar, {2020, 5, 30})), "每年农历闰四月初八");
    const Anniversary wedding = make(Repeat::Solar, {2016, 2, 29}, "结婚纪念日");
    EXPECT_EQ(ruleText(wedding), "每年公历2月29日");
    EXPECT_EQ(ageText(wedding, {2026, 2, 28}), "10周年");
    EXPECT_EQ(ruleText(make(Repeat::Once, {2026, 5, 1})), "2026年5月1日（一次）");
    EXPECT_EQ(ageText(make(Repeat::Once, {2026, 5, 1}), {2026, 5, 1}), "");
}

} // namespace
