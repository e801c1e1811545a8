#include "control/SpokenDate.h"

#include "calendar/ChnCal.h"
#include "calendar/CivilDate.h"

namespace qelvio::control {

using namespace qelvio::calendar;

QString spokenDate(const QDate &date, bool withYear)
{
    if (!date.isValid())
        return {};
    QString text = withYear ? QStringLiteral("%1年").arg(date.year()) : QString();
    text += QStringLiteral("%1月%2日 星期%3")
                .arg(date.month())
                .arg(date.day())
                .arg(QString::fromUtf8(weekdayName(date.dayOfWeek() % 7)));
    TChnCal info;
    if (info.ComputeDayInfo(date.year(), date.month(), date.day()) && !info.CnMonth.empty() &&
        !info.CnDay.empty()) {
        QString month = QString::fromStdString(info.CnMonth);
        // A leap month is named without its 月 in the grid ("闰二"); spoken, it is a month.
        if (!month.endsWith(u'月'))
            month += u'月';
        text += QStringLiteral(" 农历") + month + QString::fromStdString(info.CnDay);
    }
    return text;
}

} // namespace qelvio::control
