// The day-information holder: texts of one date, reuse only when inputs are
// unchanged, failures keeping the previous texts, and the calendar cell's
// lunar line. Also the look-ahead helpers built on it.
#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/UpcomingEvents.h"

#include <gtest/gtest.h>

using namespace qelvio::calendar;

namespace {

TEST(ChnCal, DescribesEveryTextOfADate)
{
    TChnCal info;
    ASSERT_TRUE(info.ComputeDayInfo(2024, 2, 10));
    EXPECT_EQ(info.Date, (CivilDate{2024, 2, 10}));
    EXPECT_EQ(info.LunarYear, 2024);
    EXPECT_EQ(info.LunarMonth, 1);
    EXPECT_EQ(info.LunarDay, 1);
    EXPECT_FALSE(info.IsLeap);
    EXPECT_EQ(info.CnMonth, "正月");
    EXPECT_EQ(info.CnDay, "初一");
    EXPECT_EQ(info.YearGanZhi, "甲辰");
    EXPECT_EQ(info.Animal, "龙");
    EXPECT_EQ(info.Constellation, "宝瓶");
    EXPECT_EQ(info.Holiday, "");
    EXPECT_EQ(info.CnHoliday, "春节");
    EXPECT_EQ(info.SolarTerm, "");
    EXPECT_EQ(info.Era, "");
    EXPECT_TRUE(info.HasLunarDate());

    ASSERT_TRUE(info.ComputeDayInfo(1911, 10, 10));
    EXPECT_EQ(info.Era, "[清] 溥仪 宣统3年");
    EXPECT_EQ(info.YearGanZhi, "辛亥");
    ASSERT_TRUE(info.ComputeDayInfo(2024, 5, 1));
    EXPECT_EQ(info.Era, "");
    EXPECT_EQ(info.Holiday, "劳动节");
}

TEST(ChnCal, ReusedTextsStillMatchTheDescribedDate)
{
    TChnCal info;
    // Same lunar year 2023, but 30 January is before 立春.
    ASSERT_TRUE(info.ComputeDayInfo(2024, 2, 5));
    EXPECT_EQ(info.YearGanZhi, "甲辰");
    ASSERT_TRUE(info.ComputeDayInfo(2024, 1, 30));
    EXPECT_EQ(info.YearGanZhi, "癸卯");
    EXPECT_EQ(info.Animal, "兔");
    // Same month number 2, but the 22nd starts the leap month.
    ASSERT_TRUE(info.ComputeDayInfo(2023, 3, 21));
    EXPECT_EQ(info.CnMonth, "二月");
    ASSERT_TRUE(info.ComputeDayInfo(2023, 3, 22));
    EXPECT_EQ(info.CnMonth, "闰二");
    // A new civil year changes the era even within the same lunar year.
    ASSERT_TRUE(info.ComputeDayInfo(1911, 12, 31));
    ASSERT_TRUE(info.ComputeDayInfo(1912, 1, 1));
    EXPECT_EQ(info.Era, "[近、现代]中华民国  民国元年");
    // The animal follows the lunar year across the new year.
    ASSERT_TRUE(info.ComputeDayInfo(2024, 2, 9));
    EXPECT_EQ(info.Animal, "兔");
    ASSERT_TRUE(info.ComputeDayInfo(2024, 2, 10));
    EXPECT_EQ(info.Animal, "龙");
}

TEST(ChnCal, ADateWithoutLunarDateKeepsThePreviousTexts)
{
    TChnCal info;
    ASSERT_TRUE(info.ComputeDayInfo(2024, 2, 9));
    EXPECT_FALSE(info.ComputeDayInfo(2101, 1, 1));
    EXPECT_FALSE(info.ComputeDayInfo(2024, 2, 30));
    EXPECT_EQ(info.Date, (CivilDate{2024, 2, 9}));
    EXPECT_EQ(info.CnMonth, "腊月");
    EXPECT_EQ(info.CnDay, "三十");
    EXPECT_EQ(info.CnHoliday, "除夕");
    EXPECT_EQ(info.YearGanZhi, "甲辰");

    TChnCal fresh;
    EXPECT_FALSE(fresh.ComputeDayInfo(2101, 1, 1));
    EXPECT_FALSE(fresh.HasLunarDate());
    EXPECT_EQ(fresh.CnDay, "");
}

TEST(ChnCal, DroppedDayOf1582HasTextsButNoLunarDay)
{
    TChnCal info;
    ASSERT_TRUE(info.ComputeDayInfo(1582, 10, 10));
    EXPECT_FALSE(info.HasLunarDate());
    EXPECT_EQ(info.CnDay, "");
    EXPECT_EQ(info.Era, "[明]明神宗 朱翊钧 万历10年");
}

struct LineCase
{
    CivilDate date;
    const char *text;
    LunarLineKind kind;
};

TEST(ChnCal, LunarLinePrefersLunarFestivalThenTermThenGregorianFestival)
{
    const LineCase cases[] = {
        {{2024, 6, 2}, "廿六", LunarLineKind::LunarDay},
        {{2024, 6, 6}, "五月", LunarLineKind::MonthStart},
        {{2023, 3, 22}, "闰二", LunarLineKind::MonthStart},
        {{2024, 6, 1}, "儿童节", LunarLineKind::GregorianFestival},
        {{2024, 6, 5}, "芒种", LunarLineKind::SolarTerm},
        {{2024, 6, 10}, "端午节", LunarLineKind::LunarFestival},
        {{2024, 2, 10}, "春节", LunarLineKind::LunarFestival},
        // 2020-10-01 is both 国庆节 and 中秋节: the lunar festival wins.
        {{2020, 10, 1}, "中秋节", LunarLineKind::LunarFestival},
        // 2024-04-04 is 清明 and no festival.
        {{2024, 4, 4}, "清明", LunarLineKind::SolarTerm},
        {{1582, 10, 10}, "", LunarLineKind::LunarDay},
    };
    for (const LineCase &c : cases) {
        TChnCal info;
        ASSERT_TRUE(info.ComputeDayInfo(c.date));
        const LunarLine line = info.LunarLineText();
        EXPECT_EQ(line.text, c.text) << c.date.year << "-" << c.date.month << "-" << c.date.day;
        EXPECT_EQ(line.kind, c.kind) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

struct DayCase
{
    CivilDate date;
    const char *festival; // CnHoliday
    const char *term;     // SolarTerm
    const char *line;     // LunarLineText().text
};

TEST(ChnCal, LunarFestivalsAndSolarTermsOfSingleDays)
{
    const DayCase cases[] = {
        // 2028 and 1957 have a leap fifth and a leap eighth month: the festival
        // stays in the ordinary month, and its leap twin is a plain day.
        {{2028, 5, 28}, "端午节", "", "端午节"},
        {{2028, 6, 27}, "", "", "初五"},
        {{1957, 9, 8}, "中秋节", "白露", "中秋节"},
        {{1957, 10, 8}, "", "寒露", "寒露"},
        // Terms a few seconds before midnight, Beijing time.
        {{1979, 1, 20}, "", "大寒", "大寒"},
        {{1979, 1, 21}, "小年", "", "小年"},
        {{1923, 2, 19}, "", "雨水", "雨水"},
        {{1923, 2, 20}, "", "", "初五"},
        // 二月初二 on 春分: the lunar festival takes the line.
        {{2026, 3, 20}, "龙抬头", "春分", "龙抬头"},
        {{2026, 4, 19}, "上巳节", "", "上巳节"},
        {{2026, 8, 27}, "中元节", "", "中元节"},
        {{2026, 11, 9}, "寒衣节", "", "寒衣节"},
        {{2026, 11, 23}, "下元节", "", "下元节"},
        {{2027, 1, 30}, "小年", "", "小年"},
        // 闰二月初二 of 2023 is no 龙抬头.
        {{2023, 3, 23}, "", "", "初二"},
    };
    TChnCal info;
    for (const DayCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                     std::to_string(c.date.day));
        ASSERT_TRUE(info.ComputeDayInfo(c.date));
        EXPECT_EQ(info.CnHoliday, c.festival);
        EXPECT_EQ(info.SolarTerm, c.term);
        EXPECT_EQ(info.LunarLineText().text, c.line);
    }
}

TEST(UpcomingEvents, FindsTheNextFestivalAndSolarTerm)
{
    const UpcomingEvent festival = nextFestival({2024, 2, 5});
    ASSERT_TRUE(festival.Found());
    EXPECT_EQ(festival.date, (CivilDate{2024, 2, 9}));
    EXPECT_EQ(festival.name, "除夕");
    EXPECT_EQ(festival.daysAhead, 4);

    const UpcomingEvent today = nextFestival({2024, 2, 10});
    EXPECT_EQ(today.daysAhead, 0);
    EXPECT_EQ(today.name, "春节");

    const UpcomingEvent both = nextFestival({2020, 9, 20});
    EXPECT_EQ(both.date, (CivilDate{2020, 10, 1}));
    EXPECT_EQ(both.name, "中秋节、国庆节");

    const UpcomingEvent term = nextSolarTerm({2024, 2, 5});
    ASSERT_TRUE(term.Found());
    EXPECT_EQ(term.date, (CivilDate{2024, 2, 19}));
    EXPECT_EQ(term.name, "雨水");
    EXPECT_EQ(term.daysAhead, 14);

    // 闰五月初五 of 2028 (06-27) is no 端午节.
    const UpcomingEvent afterLeap = nextFestival({2028, 6, 27});
    EXPECT_EQ(afterLeap.date, (CivilDate{2028, 7, 1}));
    EXPECT_EQ(afterLeap.name, "建党节");

    EXPECT_FALSE(nextSolarTerm({2100, 12, 23}).Found());
    EXPECT_FALSE(nextFestival({2024, 2, 30}).Found());
}

TEST(UpcomingEvents, NextHolidayPeriodIsTheNextRunOfDaysOff)
{
    const struct
    {
        CivilDate from;
        CivilDate first;
        CivilDate last;
        int days;
        const char *name;
        int daysAhead;
        int unannouncedYear;
    } cases[] = {
        {{2026, 2, 1}, {2026, 2, 15}, {2026, 2, 23}, 9, "春节", 14, 0},
        // Two holidays whose days off touch are taken as one.
        {{2023, 9, 20}, {2023, 9, 29}, {2023, 10, 6}, 8, "中秋节、国庆节", 9, 0},
        // Inside the spring festival, the next is 清明.
        {{2024, 2, 12}, {2024, 4, 4}, {2024, 4, 6}, 3, "清明节", 52, 0},
        // A day-off run starting on `from` itself is next.
        {{2024, 4, 4}, {2024, 4, 4}, {2024, 4, 6}, 3, "清明节", 0, 0},
        // After the last announced holiday: no guess, the year that is missing.
        {{2026, 12, 13}, {}, {}, 0, "", -1, 2027},
        {{2001, 6, 1}, {}, {}, 0, "", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.from.year) + "-" + std::to_string(c.from.month) + "-" +
                     std::to_string(c.from.day));
        const HolidayPeriod period = nextHolidayPeriod(c.from);
        EXPECT_EQ(period.daysAhead, c.daysAhead);
        EXPECT_EQ(period.unannouncedYear, c.unannouncedYear);
        if (!period.Found())
            continue;
        EXPECT_EQ(period.first, c.first);
        EXPECT_EQ(period.last, c.last);
        EXPECT_EQ(period.days, c.days);
        EXPECT_EQ(period.name, c.name);
    }
}

} // namespace

// Every month grid starts its weeks on Sunday: the 1st stands after as many cells as
// its weekday's number, across the Gregorian reform and at the range's ends.
TEST(MonthGrid, FirstCellOffsetAndWeekdayNames)
{
    const struct
    {
        int year, month, offset;
        const char *weekday;
    } cases[] = {
        {2010, 5, 6, "六"},  {2026, 12, 2, "二"}, {2026, 2, 0, "日"},  {2024, 9, 0, "日"},
        {1582, 10, 5, "五"}, {1, 1, 1, "一"},     {2100, 12, 3, "三"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_EQ(qelvio::calendar::firstCellOffset(c.year, c.month), c.offset);
        EXPECT_STREQ(qelvio::calendar::weekdayName(qelvio::calendar::firstCellOffset(c.year, c.month)),
                     c.weekday);
    }
    EXPECT_STREQ(qelvio::calendar::weekdayName(7), "");
    EXPECT_STREQ(qelvio::calendar::weekdayName(-1), "");
}
