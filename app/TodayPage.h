// The page of the side panel's web view: today's Gregorian and lunar date, the year's
// name, and the next festival and solar term with the days to go. Built locally, so
// the panel never needs the network.
#pragma once

#include <QDate>
#include <QString>

namespace qelvio::app {

QString buildTodayPage(const QDate &today);

} // namespace qelvio::app
