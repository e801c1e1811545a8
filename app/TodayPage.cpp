/*
 * Builds the side panel's HTML page for a day as one string. Lunar data from TChnCal, the official
 * holiday arrangement, the next festival and solar term, and the coming anniversaries are each
 * turned into HTML fragments, then filled into one fixed template. Searches for coming events
 * start from tomorrow, so an event today is not repeated as coming, and each day count adds one to
 * the search's offset. Text from the calendar and the notes is HTML-escaped before it enters the
 * markup.
 */
#include "app/TodayPage.h"

#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"
#include "calendar/OfficialHolidays.h"
#include "calendar/UpcomingEvents.h"
#include "notes/AnniversaryDocument.h"
#include "notes/CivilDates.h"

namespace qelvio::app {

namespace {
QString text(const std::string &value)
{
    // Calendar names arrive as std::string; escaping keeps a '<' or '&' in a name from changing
    // the page's markup.
    return QString::fromStdString(value).toHtmlEscaped();
}

QString upcoming(const qelvio::calendar::UpcomingEvent &event, const QString &label)
{
    // An event that was not found gives an empty string, so its row is simply absent from the
    // table.
    if (!event.Found())
        return {};
    // The search starts tomorrow, so tomorrow is one day to go.
    return QStringLiteral("<tr><td class='k'>%1</td><td><b>%2</b></td><td class='d'>%3/%4</td>"
                          "<td class='d' align='right'>还有<b>%5</b>天</td></tr>")
        .arg(label, text(event.name))
        .arg(event.date.month)
        .arg(event.date.day)
        .arg(event.daysAhead + 1);
}
// "2月15日至23日", "9月29日至10月6日", "6月10日".
QString periodDates(const qelvio::calendar::HolidayPeriod &period)
{
    QString dates = QStringLiteral("%1月%2日").arg(period.first.month).arg(period.first.day);
    // The single-day case is chosen by the day count, not by comparing the first and last dates.
    if (period.days == 1)
        return dates;
    if (period.last.month == period.first.month)
        return dates + QStringLiteral("至%1日").arg(period.last.day);
    return dates + QStringLiteral("至%1月%2日").arg(period.last.month).arg(period.last.day);
}

// Whether today is off or worked by the official arrangement, then the next holiday to look forward to.
QString holidayLines(const QDate &today)
{
    QString lines;
    const qelvio::calendar::ArrangedDay arranged =
        qelvio::calendar::officialArrangement(qelvio::notes::civilDate(today));
    const QString holiday = QString::fromUtf8(arranged.holiday).toHtmlEscaped();
    // Only a day off or an adjusted working day adds a line; any other arrangement leaves today's
    // part empty.
    if (arranged.kind == qelvio::calendar::Arrangement::DayOff)
        lines += QStringLiteral("<div><span class='off'>&nbsp;休&nbsp;</span> 今天放假 · %1假期</div>")
                     .arg(holiday);
    else if (arranged.kind == qelvio::calendar::Arrangement::WorkDay)
        lines += QStringLiteral("<div><span class='work'>&nbsp;班&nbsp;</span> 今天上班 · %1调休</div>")
                     .arg(holiday);

    // Searching from tomorrow keeps a holiday that includes today from being announced as coming.
    // A period starting the day after tomorrow has offset 1 and is shown as 2 days away.
    const QDate tomorrow = today.addDays(1);
    const qelvio::calendar::HolidayPeriod next =
        qelvio::calendar::nextHolidayPeriod(qelvio::notes::civilDate(tomorrow));
    // With no period found, a nonzero unannouncedYear names the year with no recorded arrangement;
    // zero adds nothing.
    if (next.Found())
        // Two lines, so that the panel's narrow column never breaks a date in the middle.
        lines += QStringLiteral("<div>距<b>%1</b>假期还有<b>%2</b>天，</div><div class='y'>%3，共%4天</div>")
                     .arg(text(next.name))
                     .arg(next.daysAhead + 1)
                     .arg(periodDates(next))
                     .arg(next.days);
    else if (next.unannouncedYear != 0)
        lines += QStringLiteral("<div class='y'>%1年放假安排尚未收录</div>").arg(next.unannouncedYear);
    return lines;
}

} // namespace

// Each occurrence's distance in days picks the wording: 0 and 1 have their own words, and 3
// becomes the "3 days later" form. The title is escaped with Qt and the age text with text().
// Returns an empty string when there are no occurrences.
QString anniversaryLines(const qelvio::notes::AnniversaryDocument &document, const QDate &today)
{
    QString lines;
    for (const qelvio::notes::AnniversaryOccurrence &occurrence :
         document.occurrencesBetween(today, today.addDays(7))) {
        const qint64 days = today.daysTo(occurrence.date);
        const QString when = days == 0   ? QStringLiteral("今天")
                             : days == 1 ? QStringLiteral("明天")
                                         : QStringLiteral("%1天后").arg(days);
        // The age is computed for the occurrence's date rather than today, so it is the age
        // reached on that day.
        const std::string age =
            qelvio::calendar::ageText(occurrence.entry->rule, qelvio::notes::civilDate(occurrence.date));
        lines += QStringLiteral(
                     "<div><span class='a'>&#9829;</span> %1 <b>%2</b> <span class='y'>%3/%4 %5</span></div>")
                     .arg(when, occurrence.entry->row.title.toHtmlEscaped())
                     .arg(occurrence.date.month())
                     .arg(occurrence.date.day())
                     .arg(text(age));
    }
    return lines;
}

// Qt numbers weekdays 1 (Monday) to 7 (Sunday), and % 7 turns Sunday into 0 for weekdayName. Each
// single .arg fills the lowest remaining placeholder, so the calls must follow %1 to %4. The final
// multi-argument .arg fills %5 to %10 in one pass.
QString buildTodayPage(const QDate &today, const QString &anniversaries)
{
    qelvio::calendar::TChnCal info;
    QString lunar;
    QString year;
    QString festivals;
    // When the lunar computation fails, the lunar, year and festival parts stay empty and the page
    // is still built.
    if (info.ComputeDayInfo(today.year(), today.month(), today.day())) {
        lunar = QStringLiteral("农历%1%2").arg(text(info.CnMonth), text(info.CnDay));
        year = QStringLiteral("%1年 属%2 %3座")
                   .arg(text(info.YearGanZhi), text(info.Animal), text(info.Constellation));
        // Festivals appear in the order lunar holiday, Gregorian holiday, solar term; empty names
        // are skipped.
        for (const std::string *name : {&info.CnHoliday, &info.Holiday, &info.SolarTerm}) {
            if (!name->empty())
                festivals += QStringLiteral("<span class='f'>%1</span> ").arg(text(*name));
        }
    }
    // "Next" starts tomorrow: today's own festival and term are shown above.
    const QDate tomorrow = today.addDays(1);
    // Both the festival search and the solar-term search start from the same date.
    const qelvio::calendar::CivilDate from = qelvio::notes::civilDate(tomorrow);
    const QString next = upcoming(qelvio::calendar::nextFestival(from), QStringLiteral("节日")) +
                         upcoming(qelvio::calendar::nextSolarTerm(from), QStringLiteral("节气"));

    // The side panel shows about 190 x 200 pixels of this page, so it is laid out
    // compactly: the day number beside its texts, then one line per coming event.
    return QStringLiteral("<html><head><style>"
                          "body{font-family:'宋体';font-size:12px;color:#22364f;margin:0;}"
                          ".day{font-size:40px;font-weight:bold;color:#c0392b;}"
                          ".m{color:#34506e;}"
                          ".l{font-size:14px;color:#22364f;font-weight:bold;}"
                          ".y{color:#5a6f88;}"
                          ".f{color:#c0392b;font-weight:bold;}"
                          ".k{color:#5a6f88;padding-right:4px;}"
                          ".d{color:#5a6f88;padding-left:4px;}"
                          ".off{color:#ffffff;background-color:#de3d2d;font-weight:bold;}"
                          ".work{color:#ffffff;background-color:#5a6470;font-weight:bold;}"
                          ".h{margin-top:4px;}"
                          ".a{color:#d63384;}"
                          "</style></head><body>"
                          "<table cellspacing='0' cellpadding='1'>"
                          "<tr><td rowspan='3' valign='middle' style='padding-right:8px'><span "
                          "class='day'>%4</span></td>"
                          "<td><span class='m'>%1年%2月 · 星期%3</span></td></tr>"
                          "<tr><td><span class='l'>%5</span></td></tr>"
                          "<tr><td><span class='y'>%6</span></td></tr>"
                          "</table>"
                          "<p style='margin-top:4px;margin-bottom:4px'>%7</p>"
                          "<table cellspacing='0' cellpadding='2'>%8</table>"
                          "<div class='h'>%9</div>"
                          "<div class='h'>%10</div>"
                          "</body></html>")
        .arg(today.year())
        .arg(today.month())
        .arg(QString::fromUtf8(qelvio::calendar::weekdayName(today.dayOfWeek() % 7)))
        .arg(today.day())
        .arg(lunar, year, festivals, next, holidayLines(today), anniversaries);
}

} // namespace qelvio::app
