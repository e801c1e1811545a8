#include "calendar/OfficialHolidays.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace chncal {

namespace {

// Sorted by date; see OfficialHolidaysTable.inc for the packing.
constexpr std::uint32_t Table[] = {
#include "calendar/OfficialHolidaysTable.inc"
};

constexpr const char *HolidayNames[] = {"元旦",   "春节",   "清明节", "劳动节",
                                        "端午节", "中秋节", "国庆节", "抗战胜利日"};

constexpr std::uint32_t dateKey(int year, int month, int day)
{
    return std::uint32_t(((year * 16 + month) * 32 + day) * 16);
}

} // namespace

ArrangedDay officialArrangement(const CivilDate &date)
{
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.year < 1 ||
        date.year > 9999)
        return {};
    const std::uint32_t key = dateKey(date.year, date.month, date.day);
    const auto *found = std::lower_bound(std::begin(Table), std::end(Table), key);
    if (found == std::end(Table) || (*found & ~0xFu) != key)
        return {};
    const std::uint32_t entry = *found;
    return {(entry & 8u) ? Arrangement::WorkDay : Arrangement::DayOff, HolidayNames[entry & 7u]};
}

bool isArrangementAnnounced(int year)
{
    return year >= firstAnnouncedYear() && year <= lastAnnouncedYear();
}

int firstAnnouncedYear()
{
    return 2002;
}

int lastAnnouncedYear()
{
    return 2026;
}

const char *arrangementMark(Arrangement kind)
{
    switch (kind) {
    case Arrangement::DayOff:
        return "休";
    case Arrangement::WorkDay:
        return "班";
    case Arrangement::None:
        break;
    }
    return "";
}

} // namespace chncal
