#include "calendar/OfficialHolidays.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace qelvio::calendar {

namespace {

// Sorted by date; see OfficialHolidaysTable.inc for the packing.
constexpr std::uint32_t Table[] = {
#include "calendar/OfficialHolidaysTable.inc"
};

constexpr const char *HolidayNames[] = {"元旦",   "春节",   "清明节", "劳动节",
                                        "端午节", "中秋节", "国庆节", "抗战胜利日"};
constexpr const char *NewYear = HolidayNames[0]; // 元旦

constexpr int FirstShippedYear = 2002;
constexpr int LastShippedYear = 2026;

constexpr std::uint32_t dateKey(int year, int month, int day)
{
    return std::uint32_t(((year * 16 + month) * 32 + day) * 16);
}

struct InstalledDay
{
    std::uint32_t key;
    Arrangement kind;
    const char *holiday; // in Installed::names, or one of HolidayNames
};

// What installArrangements put in place; never changed once published, only replaced.
struct Installed
{
    std::vector<int> years;         // ascending
    std::vector<InstalledDay> days; // ascending by key
    std::set<std::string> names;    // the holiday names not among HolidayNames
};

// Days are looked up on every thread that paints a calendar, many times a paint; an
// installation happens at start and on an import. A lookup is one atomic load, without a
// lock or a reference count, so an installation is never freed: a reader on another thread
// may still be looking at the one before, and the names it handed out must stay valid. They
// are few (one at start, one per import) and small.
std::atomic<const Installed *> installed{nullptr};
std::atomic<int> generation{0};

void keepForTheRun(std::unique_ptr<const Installed> installation)
{
    static std::mutex lock;
    // Never destroyed, so not even a thread still running at exit reads freed memory.
    static auto *kept = new std::vector<std::unique_ptr<const Installed>>;
    const std::lock_guard guard(lock);
    kept->push_back(std::move(installation));
}

const char *shippedName(const std::string &name)
{
    for (const char *known : HolidayNames)
        if (name == known)
            return known;
    return nullptr;
}

ArrangedDay shippedArrangement(std::uint32_t key)
{
    const auto *found = std::lower_bound(std::begin(Table), std::end(Table), key);
    if (found == std::end(Table) || (*found & ~0xFu) != key)
        return {};
    const std::uint32_t entry = *found;
    return {(entry & 8u) ? Arrangement::WorkDay : Arrangement::DayOff, HolidayNames[entry & 7u]};
}

bool covers(const Installed &overrides, int year)
{
    return std::binary_search(overrides.years.begin(), overrides.years.end(), year);
}

} // namespace

ArrangedDay officialArrangement(const CivilDate &date)
{
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 || date.year < 1 ||
        date.year > 9999)
        return {};
    const std::uint32_t key = dateKey(date.year, date.month, date.day);
    const Installed *overrides = installed.load(std::memory_order_acquire);
    if (!overrides)
        return shippedArrangement(key);
    const auto found =
        std::lower_bound(overrides->days.begin(), overrides->days.end(), key,
                         [](const InstalledDay &day, std::uint32_t wanted) { return day.key < wanted; });
    if (found != overrides->days.end() && found->key == key)
        return {found->kind, found->holiday};
    const ArrangedDay shipped = shippedArrangement(key);
    if (shipped.kind == Arrangement::None)
        return shipped;
    // A replaced year is replaced whole: its shipped days the installation does not list
    // are ordinary days now.
    return covers(*overrides, arrangementYear(date, shipped.holiday)) ? ArrangedDay{} : shipped;
}

bool isArrangementAnnounced(int year)
{
    if (year >= FirstShippedYear && year <= LastShippedYear)
        return true;
    const Installed *overrides = installed.load(std::memory_order_acquire);
    return overrides && covers(*overrides, year);
}

int firstAnnouncedYear()
{
    if (const Installed *overrides = installed.load(std::memory_order_acquire))
        return std::min(FirstShippedYear, overrides->years.front());
    return FirstShippedYear;
}

int lastAnnouncedYear()
{
    if (const Installed *overrides = installed.load(std::memory_order_acquire))
        return std::max(LastShippedYear, overrides->years.back());
    return LastShippedYear;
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

int arrangementYear(const CivilDate &date, std::string_view holiday)
{
    return date.month == 12 && holiday.find(NewYear) != std::string_view::npos ? date.year + 1 : date.year;
}

void installArrangements(const YearArrangements &arrangements)
{
    if (arrangements.years.empty()) {
        removeInstalledArrangements();
        return;
    }
    auto installation = std::make_unique<Installed>();
    installation->years = arrangements.years;
    std::sort(installation->years.begin(), installation->years.end());
    installation->days.reserve(arrangements.days.size());
    for (const NoticeDay &day : arrangements.days) {
        if (day.kind == Arrangement::None)
            continue;
        const char *name = shippedName(day.holiday);
        if (!name)
            name = installation->names.insert(day.holiday).first->c_str();
        installation->days.push_back({dateKey(day.date.year, day.date.month, day.date.day), day.kind, name});
    }
    std::stable_sort(installation->days.begin(), installation->days.end(),
                     [](const InstalledDay &a, const InstalledDay &b) { return a.key < b.key; });
    const Installed *published = installation.get();
    keepForTheRun(std::move(installation));
    installed.store(published, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_release);
}

void removeInstalledArrangements()
{
    installed.store(nullptr, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_release);
}

int arrangementsGeneration()
{
    return generation.load(std::memory_order_acquire);
}

} // namespace qelvio::calendar
