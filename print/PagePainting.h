// Draws the printed pages with QPainter at the device's own resolution: every rule, text and note
// is laid out for the printer (or the PDF), never a screen picture scaled up. One sheet is one A4
// landscape page.
#pragma once

#include "print/PrintedPages.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <array>

class QPainter;
class QPrinter;

namespace qelvio::print {

// A4 landscape with 10 mm margins: every printed page.
QPageLayout pageLayout();

// Where the parts of the desk month lie on a page whose drawable area is `page` (in points, as
// every size of the drawing is given).
struct DeskMonthLayout
{
    QRectF title;
    QRectF header;
    std::array<QRectF, CellCount> cells;
    // The note's part of each cell: its text never leaves it.
    std::array<QRectF, CellCount> notes;
};
DeskMonthLayout deskMonthLayout(const QRectF &page);

// Draws the sheet on the painter's device, whose whole area is the page's drawable area.
void paintSheet(QPainter &painter, const Sheet &sheet);

// Gives the printer the page layout and a document name.
void setUpPrinter(QPrinter &printer, const Sheet &sheet);

// Writes the sheet as a one-page PDF with its fonts embedded. Returns false with *error (naming
// the file) when it could not be written; whatever stood under the name is then untouched.
bool writePdf(const Sheet &sheet, const QString &file, QString *error);

} // namespace qelvio::print
