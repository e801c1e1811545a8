// The panel at the right of the pages: the title "今日" over today's page (the date, the
// lunar date, festivals, solar terms and holidays, built locally), and below it the desk
// page's day plan or, on the other pages, the memo. Today's page is built again when the
// day changes while the program runs.
#pragma once

#include <QDate>
#include <QWidget>
#include <functional>

class QMenu;
class QTextBrowser;
class QTimer;
namespace qelvio::pages {
class MemoPanel;
} // namespace qelvio::pages
namespace qelvio::store {
class TDM;
} // namespace qelvio::store

namespace qelvio::app {

class SidePanel : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int Width = 202;
    // Where the lower part (day plan or memo) begins.
    static constexpr int Split = 232;

    // `dayPlanEditor` is the desk page's day plan, shown here under its heading.
    SidePanel(qelvio::store::TDM &database, QWidget *dayPlanEditor, QWidget *parent);

    qelvio::pages::MemoPanel *memoPanel() const { return m_memoPanel; }
    QTextBrowser *todayPage() const { return m_webLink; }

    // The day plan (the desk page) or the memo (every other page) in the lower part.
    void showDayPlan(bool dayPlan);
    // Builds today's page for `today` and again at each following midnight.
    void showToday(const QDate &today);
    // The coming anniversaries' lines of today's page (anniversaryLines).
    std::function<QString(const QDate &)> anniversaries;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void scheduleNextDay();

    QWidget *m_title = nullptr;
    QTextBrowser *m_webLink = nullptr;
    QMenu *m_pmEmpty = nullptr;
    QWidget *m_dayPlanArea = nullptr;
    QWidget *m_dayPlanEditor = nullptr;
    qelvio::pages::MemoPanel *m_memoPanel = nullptr;
    QTimer *m_midnight = nullptr;
    QDate m_today;
};

} // namespace qelvio::app
