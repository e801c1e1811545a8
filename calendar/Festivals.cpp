#include "calendar/Festivals.h"

#include "calendar/AstronomicalCore.h"
#include "calendar/LunarDate.h"

namespace qelvio::calendar {

namespace {

constexpr const char *kSolarTermNames[] = {"立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满",
                                           "芒种", "夏至", "小暑", "大暑", "立秋", "处暑", "白露", "秋分",
                                           "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};

constexpr int kSunday = 0;
constexpr int kThursday = 4;

struct FixedFestival
{
    int month;
    int day;
    const char *text;
};

constexpr FixedFestival kFixedFestivals[] = {
    {1, 1, "元旦节"},  {2, 14, "情人节"}, {3, 8, "妇女节"},   {4, 1, "愚人节"},  {5, 1, "劳动节"},
    {5, 4, "青年节"},  {6, 1, "儿童节"},  {7, 1, "建党节"},   {8, 1, "建军节"},  {9, 10, "教师节"},
    {10, 1, "国庆节"}, {10, 6, "老人节"}, {10, 31, "万圣节"}, {11, 8, "记者日"}, {12, 25, "圣诞节"},
};

struct LunarFestival
{
    int month;
    int day;
    const char *text;
};

// Festivals of the ordinary lunar months, in calendar order. 除夕 is not here: it
// is found from the next day (the twelfth month has 29 or 30 days).
constexpr LunarFestival kLunarFestivals[] = {
    {1, 1, "春节"},     {1, 15, "元宵节"}, {2, 2, "龙抬头"},  {3, 3, "上巳节"}, {5, 5, "端午节"},
    {7, 7, "七夕节"},   {7, 15, "中元节"}, {8, 15, "中秋节"}, {9, 9, "重阳节"}, {10, 1, "寒衣节"},
    {10, 15, "下元节"}, {12, 8, "腊八节"}, {12, 23, "小年"},
};

// Term name index on a date, given a way to read the corrected day of a slot.
template <class TermDay> int TermIndexOn(const CivilDate &date, TermDay termDay)
{
    if (!isEngineDate(date.year, date.month, date.day))
        return -1;
    const int dayOfYear = DayOfYear(date.year, date.month, date.day);
    // Each month holds the two slots 2m-2 and 2m-1; the first match wins.
    for (const int slot : {2 * date.month - 2, 2 * date.month - 1})
        if (termDay(date.year, slot) == dayOfYear)
            return solarTermNameIndexOfSlot(slot);
    return -1;
}

} // namespace

std::string solarTermName(int index)
{
    return index >= 0 && index < 24 ? kSolarTermNames[index] : std::string();
}

int solarTermNameIndexOfSlot(int slot)
{
    return (slot + 22) % 24;
}

std::string GregorianFestivalOf(int day, const CivilDate &date)
{
    for (const FixedFestival &festival : kFixedFestivals)
        if (festival.month == date.month && festival.day == day)
            return festival.text;
    const int nthWeek = (day - 1) / 7;
    if (date.month == 5 || date.month == 6 || date.month == 11) {
        if (!isValidGregorianDate(date.year, date.month, day))
            return {};
        const int weekday = gregorianWeekday({date.year, date.month, day});
        if (date.month == 5 && weekday == kSunday && nthWeek == 1)
            return "母亲节";
        if (date.month == 6 && weekday == kSunday && nthWeek == 2)
            return "父亲节";
        if (date.month == 11 && weekday == kThursday && nthWeek == 3)
            return "感恩节";
    }
    return {};
}

std::string LunarFestivalOf(const LunarDate &lunar, const CivilDate &date)
{
    if (!lunar.isLeap)
        for (const LunarFestival &festival : kLunarFestivals)
            if (festival.month == lunar.month && festival.day == lunar.day)
                return festival.text;
    // Only a 29th or 30th can end a month, so only those need the next day's date.
    if (lunar.month == 12 && lunar.day >= 29) {
        // The next host day decides, whatever its leap flag.
        LunarDate next;
        const CivilDate following = addGregorianDays(date, 1);
        if (GregorianToLunar(following.year, following.month, following.day, next) && next.month == 1 &&
            next.day == 1)
            return "除夕";
    }
    return {};
}

int solarTermIndexOf(const CivilDate &date)
{
    return TermIndexOn(date, [](int year, int slot) { return solarTermDay(year, slot); });
}

std::string SolarTermLabelOf(const CivilDate &date)
{
    return solarTermName(solarTermIndexOf(date));
}

namespace reference {

std::string SolarTermLabelOf(const CivilDate &date)
{
    return solarTermName(
        TermIndexOn(date, [](int year, int slot) { return reference::solarTermDay(year, slot); }));
}

} // namespace reference

} // namespace qelvio::calendar
