// The shipped holiday arrangements against the data file they were made from, every line,
// and the days around them.
#include "calendar/OfficialHolidays.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace chncal;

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
