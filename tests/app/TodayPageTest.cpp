// The side panel's today page, read as the panel shows it: the holiday lines under the date.
#include "app/TodayPage.h"

#include "app/SidePanel.h"
#include "calendar/CivilDate.h"
#include "store/TDM.h"

#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qelvio::app;
using namespace qelvio::store;

namespace {

QString shownText(const QDate &today)
{
    QTextDocument document;
    document.setHtml(buildTodayPage(today));
    // Line breaks are the panel's layout, not part of what it says.
    return document.toPlainText().remove(u'\n');
}

} // namespace

TEST(TodayPage, SaysWhatTodayIsAndCountsDownToTheNextHoliday)
{
    const struct
    {
        QDate today;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {QDate(2026, 2, 1),
         {QStringLiteral("距春节假期还有14天，2月15日至23日，共9天")},
         {QStringLiteral("今天")}},
        // A working Saturday before the spring festival.
        {QDate(2026, 2, 14),
         {QStringLiteral("今天上班 · 春节调休"), QStringLiteral("距春节假期还有1天，2月15日至23日，共9天")},
         {}},
        // Inside the holiday, the next one is counted down to.
        {QDate(2026, 2, 16),
         {QStringLiteral("今天放假 · 春节假期"), QStringLiteral("距清明节假期还有")},
         {QStringLiteral("距春节")}},
        {QDate(2023, 9, 20), {QStringLiteral("距中秋节、国庆节假期还有9天，9月29日至10月6日，共8天")}, {}},
        // Nothing announced beyond: said, not guessed.
        {QDate(2026, 12, 13), {QStringLiteral("2027年放假安排尚未收录")}, {QStringLiteral("距")}},
    };
    for (const auto &c : cases) {
        const QString text = shownText(c.today);
        for (const QString &line : c.shown)
            EXPECT_TRUE(text.contains(line))
                << c.today.toString(Qt::ISODate).toStdString() << ": " << text.toStdString();
        for (const QString &line : c.notShown)
            EXPECT_FALSE(text.contains(line))
                << c.today.toString(Qt::ISODate).toStdString() << ": " << text.toStdString();
    }
}

TEST(TodayPage, ThePanelBuildsTodaysPageAgainWhenTheDayHasChanged)
{
    QTemporaryDir directory;
    TDM database(directory.filePath(QStringLiteral("CalendarD.db")));
    // The panel takes the day plan editor in among its children.
    SidePanel panel(database, new QWidget, nullptr);
    // Shown yesterday, left running over midnight.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    panel.showToday(yesterday);
    const auto shows = [&panel](const QDate &day) {
        const QStringList lines = panel.todayPage()->toPlainText().split(u'\n');
        return lines.contains(QString::number(day.day())) &&
               lines.contains(
                   QStringLiteral("%1年%2月 · 星期%3")
                       .arg(day.year())
                       .arg(day.month())
                       .arg(QString::fromUtf8(qelvio::calendar::weekdayName(day.dayOfWeek() % 7))));
    };
    EXPECT_TRUE(shows(yesterday));
    auto *midnight = panel.findChild<QTimer *>();
    ASSERT_NE(midnight, nullptr);
    EXPECT_TRUE(midnight->isActive());
    EXPECT_LE(midnight->interval(), 3600 * 1000);
    QMetaObject::invokeMethod(midnight, "timeout");
    EXPECT_TRUE(shows(QDate::currentDate()));
    EXPECT_TRUE(midnight->isActive());
}
