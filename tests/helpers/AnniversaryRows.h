#pragma once
// Anniversaries as the tests add them: a title, a day, how it repeats and whether it
// reminds; the rest as the program's dialog leaves it.
#include "store/AnniversaryRow.h"

#include <QDate>
#include <QString>

namespace testrows {

// `repeat`: 0 by the lunar date of `day`, 1 by its solar date, 2 on that day only.
inline qelvio::store::AnniversaryRow anniversary(const QString &title, const QDate &day, int repeat = 1,
                                                 int remindDays = -1)
{
    qelvio::store::AnniversaryRow row;
    row.title = title;
    row.repeat = repeat;
    row.year = day.year();
    row.month = day.month();
    row.day = day.day();
    row.remindDays = remindDays;
    return row;
}

} // namespace testrows
