// The page of the side panel's web view: today's Gregorian and lunar date, the year's
// name, and the next festival and solar term with the days to go. Built locally, so
// the panel never needs the network.
#pragma once

#include <QDate>
#include <QString>

namespace qelvio::notes {
class AnniversaryDocument;
}

namespace qelvio::app {

// `anniversaries`: the coming anniversaries' lines (anniversaryLines), shown last.
// The anniversaries of today and the next 7 days, one line each ("今天 妈妈生日 60岁",
// "3天后 12/24 平安夜"); empty when there are none.
QString anniversaryLines(const qelvio::notes::AnniversaryDocument &document, const QDate &today);

QString buildTodayPage(const QDate &today, const QString &anniversaries = {});

} // namespace qelvio::app
