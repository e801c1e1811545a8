#include "pages/RuledSheet.h"

#include <QPainter>

namespace qelvio::pages {

namespace {
// The grid line colour of the standard light scheme.
const QColor RulingColour(192, 192, 192);
} // namespace

RuledSheet::RuledSheet(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void RuledSheet::setRuling(int rowCount, int columnCount, int columnWidth, int rowHeight)
{
    m_rowCount = qMax(0, rowCount);
    m_columnCount = qMax(1, columnCount);
    m_columnWidth = qMax(0, columnWidth);
    m_rowHeight = qMax(0, rowHeight);
    update();
}

void RuledSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Each column is followed by its one-pixel grid line, as a draw grid spaces them.
    const int right = m_columnWidth > 0 ? qMin(width(), m_columnCount * (m_columnWidth + 1)) : width();
    for (int row = 0; row < m_rowCount; ++row) {
        const int y = lineY(row);
        if (y >= height())
            break;
        // A filled row rather than a line: a line is centred on y and, on a scaled screen, half
        // of it would fall in the row above, under the note field that covers that row.
        painter.fillRect(QRect(0, y, right, 1), RulingColour);
    }
}

} // namespace qelvio::pages
