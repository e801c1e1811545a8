/*
 * Maps years and civil days to positions in the sixty-year stem-branch cycle, the twelve zodiac
 * animals and the twelve western constellations. It then turns those positions into names from
 * fixed tables. Year indexes use a remainder that is never negative. The stem-branch year changes
 * on the day of 立春, read from the solar-term day of the year.
 */
#include "calendar/Sexagenary.h"

#include "calendar/AstronomicalCore.h"

#include <array>

namespace qelvio::calendar {

namespace {

constexpr const char *kStemNames[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
constexpr const char *kBranchNames[] = {"子", "丑", "寅", "卯", "辰", "巳",
                                        "午", "未", "申", "酉", "戌", "亥"};
constexpr const char *kAnimalNames[] = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                        "马", "羊", "猴", "鸡", "狗", "猪"};
constexpr const char *kConstellationNames[] = {"白羊", "金牛", "双子", "巨蟹", "狮子", "处女",
                                               "天秤", "天蝎", "射手", "摩羯", "宝瓶", "双鱼"};
// These are month*100+day values at which each sign starts, beginning with 宝瓶 on 0120, so slot k
// is constellation (k+10)%12.
constexpr int kConstellationStarts[] = {120, 219, 321, 421, 521, 622, 723, 823, 923, 1023, 1123, 1222};

// Slot of 立春 among the term slots (0 = 小寒).
constexpr int kBeginningOfSpringSlot = 2;

const std::array<std::string, 60> &SexagenaryNames()
{
    // The table is built once on the first call, as a function-local static whose initialisation
    // is thread-safe. Index i pairs stem i%10 with branch i%12, so 40 gives 甲 and 辰, "甲辰".
    static const std::array<std::string, 60> names = [] {
        std::array<std::string, 60> built;
        for (int i = 0; i < 60; ++i)
            built[i] = std::string(kStemNames[i % 10]) + kBranchNames[i % 12];
        return built;
    }();
    return names;
}

int RaisedRemainder(int value, int divisor)
{
    // C++ % truncates toward zero, so a negative value gives a negative remainder; adding the
    // divisor turns -7 mod 60 into 53.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

} // namespace

std::string SexagenaryName(int index)
{
    if (index < 0 || index >= 60)
        return {};
    return SexagenaryNames()[index];
}

std::string stemName(int index)
{
    return index >= 0 && index < 10 ? kStemNames[index] : std::string();
}

std::string branchName(int index)
{
    return index >= 0 && index < 12 ? kBranchNames[index] : std::string();
}

int YearCycleIndex(int year)
{
    // For a positive year the offset of 4 puts 1984 at 甲子: 2024 - 4 = 2020, and 2020 mod 60 = 40.
    return RaisedRemainder(year > 0 ? year - 4 : year - 3, 60);
}

int YearStemBranchOf(int year, int month, int day)
{
    if (DayOfYear(year, month, day) < solarTermDay(year, kBeginningOfSpringSlot))
        return YearCycleIndex(year - 1);
    return YearCycleIndex(year);
}

namespace reference {

int YearStemBranchOf(int year, int month, int day)
{
    if (DayOfYear(year, month, day) < reference::solarTermDay(year, kBeginningOfSpringSlot))
        return YearCycleIndex(year - 1);
    return YearCycleIndex(year);
}

} // namespace reference

int AnimalIndex(int lunarYear)
{
    return RaisedRemainder(lunarYear > 0 ? lunarYear - 4 : lunarYear - 3, 12);
}

std::string AnimalName(int index)
{
    return index >= 0 && index < 12 ? kAnimalNames[index] : std::string();
}

int ConstellationIndex(int month, int day)
{
    const int c = month * 100 + day;
    // Days before 20 January fall in 摩羯, whose span began the previous December.
    if (c < kConstellationStarts[0])
        return 9;
    int k = 0;
    // k ends as the last start not after c: 0321 gives k = 2, and (2+10)%12 = 0 is 白羊; 1231 gives
    // k = 11, index 9, 摩羯.
    for (int i = 0; i < 12; ++i)
        if (kConstellationStarts[i] <= c)
            k = i;
    return (k + 10) % 12;
}

std::string ConstellationName(int index)
{
    return index >= 0 && index < 12 ? kConstellationNames[index] : std::string();
}

} // namespace qelvio::calendar
