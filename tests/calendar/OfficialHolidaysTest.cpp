// The shipped holiday arrangements against the data file they were made from, every line,
// and the days around them; imported years in their place.
#include "calendar/OfficialHolidays.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

using namespace qelvio::calendar;

TEST(OfficialHolidays, EveryLineOfTheDataFileIsShipped)
{
    std::ifstream file(QELVIO_HOLIDAY_DATA);
    ASSERT_TRUE(file.is_open()) << QELVIO_HOLIDAY_DATA;
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string date, kind, holiday;
        ASSERT_TRUE(std::getline(fields, date, '\t') && std::getline(fields, kind, '\t') &&
                    std::getline(fields, holiday, '\t'))
            << line;
        const CivilDate day{std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)),
                            std::stoi(date.substr(8, 2))};
        const ArrangedDay arranged = officialArrangement(day);
        EXPECT_EQ(arrangementMark(arranged.kind), kind) << line;
        EXPECT_EQ(std::string(arranged.holiday), holiday) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 860);
}

TEST(OfficialHolidays, OrdinaryAndUnannouncedDays)
{
    const struct
    {
        CivilDate date;
        const char *mark;
        const char *holiday;
    } cases[] = {
        {{2024, 2, 4}, "班", "春节"},       // a working Sunday
        {{2024, 2, 10}, "休", "春节"},      // 正月初一
        {{2025, 10, 8}, "休", "国庆节"},    // 国庆 and 中秋 together
        {{2015, 9, 3}, "休", "抗战胜利日"}, //
        {{2001, 12, 29}, "班", "元旦"},     // of the notice for 2002
        {{2024, 2, 19}, "", ""},            // the first day back
        {{2024, 6, 1}, "", ""},             // an ordinary Saturday
        {{2027, 1, 1}, "", ""},             // not announced yet
        {{1999, 10, 1}, "", ""},            // before the data
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                     std::to_string(c.date.day));
        const ArrangedDay arranged = officialArrangement(c.date);
        EXPECT_STREQ(arrangementMark(arranged.kind), c.mark);
        EXPECT_STREQ(arranged.holiday, c.holiday);
    }
    EXPECT_TRUE(isArrangementAnnounced(2002));
    EXPECT_TRUE(isArrangementAnnounced(2026));
    EXPECT_FALSE(isArrangementAnnounced(2001));
    EXPECT_FALSE(isArrangementAnnounced(2027));
}

namespace {

// Installed arrangements are the process's; every test leaves the shipped ones alone.
class InstalledArrangements : public ::testing::Test
{
  protected:
    void TearDown() override { removeInstalledArrangements(); }

    static YearArrangements arrangements(std::vector<int> years, std::vector<NoticeDay> days)
    {
        return {std::move(years), std::move(days)};
    }
};

std::string markOf(const CivilDate &date)
{
    const ArrangedDay arranged = officialArrangement(date);
    return std::string(arrangementMark(arranged.kind)) + arranged.holiday;
}

} // namespace

TEST_F(InstalledArrangements, AnInstalledYearReplacesTheShippedOneWhole)
{
    // A corrected 2024: 春节 a day later, nothing else.
    installArrangements(arrangements({2024}, {{{2024, 2, 11}, Arrangement::DayOff, "春节"},
                                              {{2024, 2, 18}, Arrangement::WorkDay, "春节调休"}}));
    const struct
    {
        CivilDate date;
        const char *mark;
    } cases[] = {
        {{2024, 2, 11}, "休春节"},     // listed by the import
        {{2024, 2, 18}, "班春节调休"}, // a name of its own
        {{2024, 2, 10}, ""},           // shipped, but not in the import
        {{2024, 10, 1}, ""},           // the rest of the shipped year is gone too
        {{2023, 12, 30}, ""},          // 2024's 元旦, though it stands in 2023
        {{2023, 10, 1}, "休国庆节"},   // the years around stay
        {{2025, 1, 1}, "休元旦"},      //
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                     std::to_string(c.date.day));
        EXPECT_EQ(markOf(c.date), c.mark);
    }
    EXPECT_EQ(lastAnnouncedYear(), 2026);

    removeInstalledArrangements();
    EXPECT_EQ(markOf({2024, 2, 10}), "休春节");
    EXPECT_EQ(markOf({2023, 12, 30}), "休元旦");
    EXPECT_EQ(markOf({2024, 2, 18}), "班春节");
}

TEST_F(InstalledArrangements, AYearNotAnnouncedIsAnnouncedOnceInstalled)
{
    EXPECT_FALSE(isArrangementAnnounced(2027));
    EXPECT_EQ(markOf({2027, 1, 1}), "");
    installArrangements(arrangements({2027}, {{{2026, 12, 26}, Arrangement::WorkDay, "元旦"},
                                              {{2027, 1, 1}, Arrangement::DayOff, "元旦"}}));
    EXPECT_TRUE(isArrangementAnnounced(2027));
    EXPECT_FALSE(isArrangementAnnounced(2028));
    EXPECT_EQ(lastAnnouncedYear(), 2027);
    EXPECT_EQ(firstAnnouncedYear(), 2002);
    EXPECT_EQ(markOf({2027, 1, 1}), "休元旦");
    // The 班 before 2027's 元旦 is marked although 2026 keeps its shipped arrangements.
    EXPECT_EQ(markOf({2026, 12, 26}), "班元旦");
    EXPECT_EQ(markOf({2026, 10, 1}), "休国庆节");

    removeInstalledArrangements();
    EXPECT_FALSE(isArrangementAnnounced(2027));
    EXPECT_EQ(lastAnnouncedYear(), 2026);
    EXPECT_EQ(markOf({2026, 12, 26}), "");
}

TEST_F(InstalledArrangements, NamesHandedOutOutliveTheNextInstallation)
{
    installArrangements(arrangements({2027}, {{{2027, 1, 1}, Arrangement::DayOff, "新年"}}));
    const char *name = officialArrangement({2027, 1, 1}).holiday;
    installArrangements(arrangements({2027}, {{{2027, 1, 2}, Arrangement::DayOff, "另一个名字"}}));
    removeInstalledArrangements();
    EXPECT_STREQ(name, "新年");
}

// Days are looked up from the threads that paint while an import installs: each lookup sees
// one whole installation (under the sanitizers, any race or freed snapshot shows here).
TEST_F(InstalledArrangements, ReadersSeeWholeInstallationsWhileTheyChange)
{
    const YearArrangements one = arrangements({2027}, {{{2027, 1, 1}, Arrangement::DayOff, "元旦"}});
    const YearArrangements other = arrangements({2027}, {{{2027, 1, 1}, Arrangement::WorkDay, "元旦调休"}});
    std::atomic<bool> done{false};
    int torn = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const ArrangedDay day = officialArrangement({2027, 1, 1});
            const std::string name = day.holiday;
            if ((day.kind == Arrangement::DayOff && name != "元旦") ||
                (day.kind == Arrangement::WorkDay && name != "元旦调休") ||
                (day.kind == Arrangement::None && !name.empty()))
                ++torn;
        }
    });
    for (int round = 0; round < 500; ++round) {
        installArrangements(round % 2 ? one : other);
        if (round % 50 == 0)
            removeInstalledArrangements();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}
