// The export of the shown page to a text file (内容导出): what the fields hold on
// screen, one line per field under a heading line, in GB18030 (code page 936) with
// CR LF after every line and no byte-order mark. The desk page, the year notes and the
// general notes can be exported; any other page exports nothing.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace qelvio::pages {
class DeskPage;
class GeneralNotesPage;
class NotePage;
class YearNotesPage;

struct ExportText
{
    // The first line; also the file name the save dialog offers.
    QString heading;
    // Every line of the file, the heading first. A field whose text spans several
    // lines gives several lines.
    QStringList lines;
};

// The texts of a page, with Y and M taken from the navigator's date.
ExportText deskPageText(const DeskPage &page, const QDate &navigatorDate);
ExportText yearPageText(const YearNotesPage &page, const QDate &navigatorDate);
ExportText generalPageText(const GeneralNotesPage &page);
// By the kind of page; nothing for the calendar page (or any other).
std::optional<ExportText> exportTextOf(const NotePage *page, const QDate &navigatorDate);

// The name the file is written under: the chosen name, with ".txt" added unless it
// already ends in it (in any letter case).
QString exportFileName(const QString &chosenName);

// Writes the lines to the file. False, with *error naming the file and the reason,
// when it could not be written; an existing file is then left as it was.
bool exportPage(const QString &fileName, const QStringList &lines, QString *error = nullptr);

// The command: builds the shown page's text, asks for the file name with the heading
// offered, asks before replacing an existing file, writes it and reports a failure.
// The calendar page gives no dialog and no file, only a message saying which pages
// can be exported. Returns the file written, or an empty string.
QString ExportNotesToText(QWidget *parent, const NotePage *shownPage, const QDate &navigatorDate);

} // namespace qelvio::pages
