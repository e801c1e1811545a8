/*
 * Builds a fixed-width panel: a drawn title, today's page in a read-only text browser, and below
 * Split either the white day plan area or the memo panel. showDayPlan switches between the two.
 * showToday fills the browser and arms a single-shot timer. When the timer fires, the current date
 * is checked: a new date rebuilds the page, and the same date just arms the timer again.
 * resizeEvent stretches the lower part from Split to the bottom.
 */
#include "app/SidePanel.h"

#include "app/FramePictures.h"
#include "app/FrameWidgets.h"
#include "app/TodayPage.h"
#include "pages/MemoPanel.h"
#include "support/Settings.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace qelvio::app {

SidePanel::SidePanel(qelvio::store::TDM &database, QWidget *dayPlanEditor, QWidget *parent)
    : QWidget(parent), m_dayPlanEditor(dayPlanEditor)
{
    setObjectName(QStringLiteral("PanelAttach"));
    setAutoFillBackground(true);
    m_title = dragPicture(
        [](QPainter &painter, const QRect &rect) {
            frame::paintSidePanelTitle(painter, rect, QStringLiteral("今日"));
        },
        this);
    m_title->setObjectName(QStringLiteral("Panel4"));

    auto *webPanel = new QWidget(this);
    webPanel->setObjectName(QStringLiteral("Panelweblink"));
    // The page sits 1 px in from each side, between the 24 px title and Split.
    webPanel->setGeometry(1, 24, Width - 2, Split - 24);
    m_webLink = new QTextBrowser(webPanel);
    m_webLink->setObjectName(QStringLiteral("webLink"));
    m_webLink->setAccessibleName(QStringLiteral("今日"));
    m_webLink->setGeometry(webPanel->rect());
    m_webLink->setFrameStyle(QFrame::NoFrame);
    m_webLink->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webLink->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With link opening off, anchorClicked decides, and only links that isAcceptedLink approves
    // are passed to the desktop.
    m_webLink->setOpenLinks(false);
    m_webLink->setFocusPolicy(Qt::NoFocus);
    // A custom policy with an empty handler keeps the browser's built-in context menu from
    // appearing.
    m_webLink->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pmEmpty = new QMenu(this);
    m_pmEmpty->setObjectName(QStringLiteral("pmEmpty"));
    connect(m_webLink, &QWidget::customContextMenuRequested, this, [] {
        // The page has no menu of its own: a right-click does nothing.
    });
    connect(m_webLink, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (qelvio::support::isAcceptedLink(url))
            QDesktopServices::openUrl(url);
    });

    m_dayPlanArea = new QWidget(this);
    m_dayPlanArea->setObjectName(QStringLiteral("pnlRijishi"));
    m_dayPlanArea->setAutoFillBackground(true);
    QPalette white = m_dayPlanArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_dayPlanArea->setPalette(white);
    auto *heading = new QLabel(QStringLiteral("日安排"), m_dayPlanArea);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont(QStringLiteral("黑体"));
    headingFont.setPixelSize(16);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: rgb(34, 62, 104);"));
    heading->setGeometry(8, 4, 120, 24);
    // The editor supplied by the caller is moved into this area. show() is needed because Qt hides
    // a widget when it is given a new parent.
    m_dayPlanEditor->setParent(m_dayPlanArea);
    m_dayPlanEditor->show();

    m_memoPanel = new qelvio::pages::MemoPanel(database, this);
    // Hidden until showDayPlan picks which lower part is visible.
    m_memoPanel->hide();

    m_midnight = new QTimer(this);
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        // The timer may fire a moment early or, after a suspend, very late: the clock decides.
        const QDate now = QDate::currentDate();
        if (now != m_today)
            showToday(now);
        else
            scheduleNextDay();
    });
}

void SidePanel::showDayPlan(bool dayPlan)
{
    m_memoPanel->setVisible(!dayPlan);
    m_dayPlanArea->setVisible(dayPlan);
}

void SidePanel::showToday(const QDate &today)
{
    m_today = today;
    // When no anniversaries callback is set, the page is built with an empty anniversary part.
    m_webLink->setHtml(buildTodayPage(today, anniversaries ? anniversaries(today) : QString()));
    scheduleNextDay();
}

void SidePanel::scheduleNextDay()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A few seconds past midnight, and at least once an hour, so a clock set forward or a
    // machine woken from sleep is noticed soon.
    const qint64 ms = std::clamp<qint64>(now.msecsTo(midnight) + 2000, 1000, 3600 * 1000);
    m_midnight->start(int(ms));
}

void SidePanel::resizeEvent(QResizeEvent *)
{
    m_title->setGeometry(0, 0, Width, 24);
    const QRect lower(0, Split, Width, height() - Split);
    m_dayPlanArea->setGeometry(lower);
    // The editor is inset 4 px at the sides and starts at 32 px, below the heading placed at 4 to
    // 28.
    m_dayPlanEditor->setGeometry(4, 32, lower.width() - 8, lower.height() - 36);
    m_memoPanel->setGeometry(lower);
}

} // namespace qelvio::app
