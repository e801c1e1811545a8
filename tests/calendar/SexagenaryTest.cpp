// Stem-branch years (changing at 立春), zodiac animals (changing at the lunar new
// year) and constellations.
#include "calendar/Sexagenary.h"
#include "calendar/LunarDate.h"

#include <gtest/gtest.h>

using namespace qelvio::calendar;

namespace {

// Years from 1 on are indexed as (year − 4) mod 60, raised into 0..59, with 甲子 as 0. For example,
// 2024 − 4 = 2020, and 2020 mod 60 = 40, while year 1 gives −3, which is raised to 57.
// SexagenaryName gives an empty string for any index outside 0..59.
TEST(Sexagenary, CycleIndexOfYears)
{
    EXPECT_EQ(YearCycleIndex(1984), 0);
    EXPECT_EQ(YearCycleIndex(2044), 0);
    EXPECT_EQ(YearCycleIndex(2024), 40);
    EXPECT_EQ(YearCycleIndex(4), 0);
    EXPECT_EQ(YearCycleIndex(1), 57);
    EXPECT_EQ(YearCycleIndex(0), 57);  // (0 - 3) mod 60 raised
    EXPECT_EQ(YearCycleIndex(-1), 56); // no year 0 between 1 BC and AD 1
    EXPECT_EQ(SexagenaryName(0), "甲子");
    EXPECT_EQ(SexagenaryName(1), "乙丑");
    EXPECT_EQ(SexagenaryName(40), "甲辰");
    EXPECT_EQ(SexagenaryName(57), "辛酉");
    EXPECT_EQ(SexagenaryName(59), "癸亥");
    EXPECT_EQ(SexagenaryName(60), "");
    EXPECT_EQ(SexagenaryName(-1), "");
}

// One Gregorian day, with the stem-branch year and the zodiac animal expected on it.
struct YearNameCase
{
    int year, month, day;
    const char *ganZhi;
    const char *animal;
};

// The two names turn on different days. In 2024 立春 falls on 4 February and the lunar new year on
// 10 February, so 4 to 9 February already read 甲辰 but are still 兔.
TEST(Sexagenary, YearNameChangesAtBeginningOfSpringAndAnimalAtNewYear)
{
    const YearNameCase cases[] = {
        {2024, 2, 3, "癸卯", "兔"},
        {2024, 2, 4, "甲辰", "兔"},
        {2024, 2, 9, "甲辰", "兔"},
        {2024, 2, 10, "甲辰", "龙"},
        {2024, 1, 30, "癸卯", "兔"},
        {2083, 2, 2, "壬寅", "虎"},
        // 立春 2083 falls on 3 February, so that day already belongs to 癸卯.
        {2083, 2, 3, "癸卯", "虎"},
    };
    for (const YearNameCase &c : cases) {
        EXPECT_EQ(SexagenaryName(YearStemBranchOf(c.year, c.month, c.day)), c.ganZhi)
            << c.year << "-" << c.month << "-" << c.day;
        // The same day goes through the formula-based reference, which must agree with the table
        // version.
        EXPECT_EQ(SexagenaryName(reference::YearStemBranchOf(c.year, c.month, c.day)), c.ganZhi);
        LunarDate lunar;
        ASSERT_TRUE(GregorianToLunar(c.year, c.month, c.day, lunar));
        // The animal comes from the lunar year that GregorianToLunar gives, not from the Gregorian
        // year.
        EXPECT_EQ(AnimalName(AnimalIndex(lunar.year)), c.animal) << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(AnimalIndex(2024), 4);
    EXPECT_EQ(AnimalName(12), "");
}

// Each pair of cases straddles the first day of a sign. 31 December and 1 January both give 摩羯, so
// that sign wraps across the year end, and index 12 names no constellation.
TEST(Sexagenary, ConstellationBoundaries)
{
    const std::tuple<int, int, const char *> cases[] = {
        {1, 19, "摩羯"},  {1, 20, "宝瓶"},  {2, 18, "宝瓶"},  {2, 19, "双鱼"}, {3, 20, "双鱼"},
        {3, 21, "白羊"},  {4, 20, "白羊"},  {4, 21, "金牛"},  {6, 22, "巨蟹"}, {8, 23, "处女"},
        {12, 21, "射手"}, {12, 22, "摩羯"}, {12, 31, "摩羯"}, {1, 1, "摩羯"},
    };
    for (const auto &[month, day, name] : cases)
        EXPECT_EQ(ConstellationName(ConstellationIndex(month, day)), name) << month << "-" << day;
    EXPECT_EQ(ConstellationName(12), "");
}

} // namespace
