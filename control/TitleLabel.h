// A transparent one-line text above or below the calendar grid ("6", "月", "2024",
// "今天", the status line). It sizes itself to its text like an auto-sized label,
// keeping its right edge when right-justified, places the text on the baseline of
// the Windows font the layout names, reports clicks and shows its popup menu.
#pragma once

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace qelvio::control {

class TitleLabel : public QWidget
{
    Q_OBJECT
  public:
    explicit TitleLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }
    void setLabelFont(const QFont &font);
    void setUnderline(bool underline);
    // Right-justified labels grow to the left.
    void setRightJustified(bool right) { m_rightJustified = right; }
    // Top-left corner of the text's line box for a left-justified label, top-right
    // for a right-justified one.
    void setAnchor(const QPoint &anchor);
    // The text's line box in the parent: where the layout places the text. The
    // widget reaches further up or down where the installed font's glyphs do, so
    // they are not clipped.
    QRect textBox() const { return geometry().adjusted(0, m_padTop, 0, -m_padBottom); }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

  signals:
    // Released inside after a left press; the global mouse position.
    void clicked(const QPoint &globalPosition);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    void fitToText();

    QString m_text;
    QColor m_color = Qt::black;
    QPoint m_anchor;
    bool m_rightJustified = false;
    bool m_pressed = false;
    int m_padTop = 0;
    int m_padBottom = 0;
    QPointer<QMenu> m_popupMenu;
};

} // namespace qelvio::control
