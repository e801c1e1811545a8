// The editing commands the note fields share: copy, paste, undo, delete, cut, select
// all and the to-do marks "√" and "×". They are offered in the desk page's popup menu
// (pmDeskTopMonCal, on the day editors and the day plan), the year page's popup menu
// (pmYearjishi, on the year fields) and as the tick and cross buttons of the toolbar,
// which act on whichever page is shown. A command always acts on the field of its
// scope that has the keyboard focus, through the field's own operation, so the change
// reaches the field's change notification and the page saves it as it saves typing.
// The memo entries lie outside every scope.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QToolButton;
class QWidget;

namespace qelvio::pages {

class DeskPage;
class NotePage;
class YearNotesPage;

class EditingCommands : public QObject
{
    Q_OBJECT
  public:
    enum class Command { Copy, Paste, Undo, Delete, Cut, SelectAll, Tick, Cross };

    // The marks as they are inserted.
    static const QString Tick;  // "√"
    static const QString Cross; // "×"

    explicit EditingCommands(QObject *parent = nullptr);
    ~EditingCommands() override;

    // Builds pmDeskTopMonCal and gives it to the desk page's day editors and day plan.
    QMenu *attachDeskMenu(DeskPage *desk);
    // Builds pmYearjishi and gives it to the year fields.
    QMenu *attachYearMenu(YearNotesPage *year);
    QMenu *deskMenu() const { return m_deskMenu; }
    QMenu *yearMenu() const { return m_yearMenu; }

    // The toolbar buttons btn3 ("√") and btn4 ("X", inserting "×"), flat and never
    // taking the focus; shownPage tells which page is shown when one is clicked.
    static QToolButton *createTickButton(QWidget *parent);
    static QToolButton *createCrossButton(QWidget *parent);
    // Makes existing buttons act as btn3 and btn4 (also takes their focus away).
    void attachMarkButtons(QAbstractButton *tick, QAbstractButton *cross,
                           std::function<NotePage *()> shownPage);

    // The field a command of a scope acts on, or nullptr.
    static QWidget *deskTarget(const DeskPage *desk);
    static QWidget *yearTarget(const YearNotesPage *year);
    // For the buttons: by the kind of page shown (desk, year, general or calendar).
    static QWidget *pageTarget(const NotePage *page);

    // Applies a command to a field (a rich-text note or a one-line note). Returns
    // whether the field was one the commands know; nullptr does nothing.
    static bool apply(Command command, QWidget *field);
    // Whether the command can do anything in the field now (what the menus grey out).
    static bool isAvailable(Command command, const QWidget *field);

    // The click handlers of the buttons.
    void btn3Click();
    void btn4Click();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QMenu *buildMenu(const QString &objectName, const QStringList &itemNames,
                     std::function<QWidget *()> target);
    void giveMenu(QWidget *field, QMenu *menu);

    QPointer<QMenu> m_deskMenu;
    QPointer<QMenu> m_yearMenu;
    std::function<NotePage *()> m_shownPage;
};

} // namespace qelvio::pages
