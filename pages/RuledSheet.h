// The ruling behind a sheet of one-line notes (DrawGrid1, drwgrd1, drwgrd16): rows of
// a fixed height with a one-pixel horizontal line under each, nothing else. The note
// fields lie over it; it takes no input.
#pragma once

#include <QWidget>

namespace qelvio::pages {

class RuledSheet : public QWidget
{
    Q_OBJECT
  public:
    explicit RuledSheet(QWidget *parent = nullptr);

    // A column width of 0 rules across the whole widget.
    void setRuling(int rowCount, int columnCount, int columnWidth, int rowHeight);
    int rowCount() const { return m_rowCount; }
    int rowHeight() const { return m_rowHeight; }
    // The y of the line under row `row` (0-based).
    int lineY(int row) const { return (row + 1) * (m_rowHeight + 1) - 1; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    int m_rowCount = 0;
    int m_columnCount = 1;
    int m_columnWidth = 0;
    int m_rowHeight = 0;
};

} // namespace qelvio::pages
