// Feeds arbitrary bytes to the reader of holiday arrangement files (holiday-cn JSON and the
// TSV form that DB3/holidays.tsv keeps). Besides never crashing or hanging, the reader must
// agree with itself: a file it accepts lists each date once, in order, within the years it
// covers, with a message only for refused files; written in the kept form and read again it
// gives the same arrangements; and merging it into itself changes nothing.
#include "calendar/HolidayFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char *what, std::size_t size)
{
    std::fprintf(stderr, "%s for %zu input bytes\n", what, size);
    std::abort();
}

bool sameDays(const qelvio::calendar::YearArrangements &a, const qelvio::calendar::YearArrangements &b)
{
    if (a.years != b.years || a.days.size() != b.days.size())
        return false;
    for (std::size_t i = 0; i < a.days.size(); ++i)
        if (a.days[i].date != b.days[i].date || a.days[i].kind != b.days[i].kind ||
            a.days[i].holiday != b.days[i].holiday)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > qelvio::calendar::MaxHolidayFileSize)
        return 0;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const qelvio::calendar::HolidayFile file = qelvio::calendar::readHolidayText(input);
    if (!file.ok) {
        if (file.error.empty() || !file.arrangements.days.empty())
            fail("a refused file without a message, or with days", size);
        return 0;
    }
    if (!file.error.empty() || file.arrangements.days.empty() || file.arrangements.years.empty())
        fail("an accepted file with a message or without days", size);
    for (std::size_t i = 0; i < file.arrangements.days.size(); ++i) {
        const qelvio::calendar::NoticeDay &day = file.arrangements.days[i];
        if (i > 0 && !(file.arrangements.days[i - 1].date < day.date))
            fail("days out of order or twice", size);
        const int year = qelvio::calendar::arrangementYear(day.date, day.holiday);
        bool covered = false;
        for (const int each : file.arrangements.years)
            covered = covered || each == year;
        if (!covered || day.kind == qelvio::calendar::Arrangement::None)
            fail("a day outside the years covered", size);
    }
    const qelvio::calendar::HolidayFile again =
        qelvio::calendar::readHolidayTsv(qelvio::calendar::holidayTsvText(file.arrangements));
    if (!again.ok || !sameDays(again.arrangements, file.arrangements))
        fail("the kept form does not read back", size);
    const qelvio::calendar::HolidayFile merged =
        qelvio::calendar::mergeArrangements(file.arrangements, file.arrangements);
    if (!merged.ok || !sameDays(merged.arrangements, file.arrangements))
        fail("merging a file into itself changes it", size);
    return 0;
}
