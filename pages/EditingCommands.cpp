/*
 * Provides the shared editing commands (copy, paste, undo, delete, cut, tick and cross marks,
 * select all) as context menus on the desk and year pages' fields and as two mark buttons. apply
 * routes a command to the rich-text or the line handler by the field's widget type. The target
 * field is looked up each time a command runs, from the page's focused field, so one menu or
 * button serves whichever field has the focus. Each menu is built from MenuItems plus 全选, is
 * greyed item by item just before it shows, and is linked to its fields by a dynamic property that
 * the event filter reads back. A right-click menu waits for the button release, so the page sees
 * that release first.
 */
#include "pages/EditingCommands.h"

#include "pages/DeskPage.h"
#include "pages/LineNoteEdit.h"
#include "pages/LineNotesPage.h"
#include "pages/YearNotesPage.h"
#include "pages/richtext/RichNoteEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace qelvio::pages {

using namespace qelvio::richtext;

// The marks the tick and cross commands type; the cross is the multiplication sign, not the Latin
// X.
const QString EditingCommands::Tick = QStringLiteral("√");
const QString EditingCommands::Cross = QStringLiteral("×");

namespace {

// One row of the shared menu table: the command, its caption and the standard key shown beside it.
struct Item
{
    EditingCommands::Command command;
    const char *caption;
    // A standard key, not a QKeySequence: that needs the application object, which
    // does not exist yet while this table is made.
    QKeySequence::StandardKey keys;
};

// Both menus hold the same seven items in this order, then 全选. Undo names its
// key in its caption already.
const Item MenuItems[] = {
    {EditingCommands::Command::Copy, "复制", QKeySequence::Copy},
    {EditingCommands::Command::Paste, "粘贴", QKeySequence::Paste},
    {EditingCommands::Command::Undo, "撤销(Ctrl+Z)", QKeySequence::UnknownKey},
    {EditingCommands::Command::Delete, "删除", QKeySequence::Delete},
    {EditingCommands::Command::Cut, "剪切", QKeySequence::Cut},
    {EditingCommands::Command::Tick, "打V", QKeySequence::UnknownKey},
    {EditingCommands::Command::Cross, "打X", QKeySequence::UnknownKey},
};

// A mark goes in as typed text does, so the field's own input limit holds it back.
void typeText(QWidget *field, const QString &text)
{
    // Sent synchronously as a press and a release carrying the mark as text with no key code, so
    // the field inserts it through its own key handling.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

// Copy and select all run even in a read-only field, since they change nothing; every other
// command is skipped there. Always true: the field was rich text and the command was handled, even
// when it did nothing.
bool applyToRichText(EditingCommands::Command command, QTextEdit *field)
{
    using Command = EditingCommands::Command;
    if (command == Command::Copy) {
        field->copy();
        return true;
    }
    if (command == Command::SelectAll) {
        field->selectAll();
        return true;
    }
    if (field->isReadOnly())
        return true;
    switch (command) {
    case Command::Copy:
        break;
    case Command::Paste:
        field->paste();
        break;
    case Command::Undo:
        field->undo();
        break;
    // Only a selection is removed; with none, Delete does nothing rather than removing the
    // character after the cursor.
    case Command::Delete: {
        QTextCursor cursor = field->textCursor();
        if (cursor.hasSelection()) {
            cursor.removeSelectedText();
            // Setting the cursor back makes the field's own cursor take the position after the
            // removal.
            field->setTextCursor(cursor);
        }
        break;
    }
    case Command::Cut:
        field->cut();
        break;
    case Command::SelectAll:
        break;
    case Command::Tick:
        typeText(field, EditingCommands::Tick);
        break;
    case Command::Cross:
        typeText(field, EditingCommands::Cross);
        break;
    }
    return true;
}

// Same rules as the rich-text handler, for line fields; always true.
bool applyToLine(EditingCommands::Command command, QLineEdit *field)
{
    using Command = EditingCommands::Command;
    if (command == Command::Copy) {
        field->copy();
        return true;
    }
    if (command == Command::SelectAll) {
        field->selectAll();
        return true;
    }
    if (field->isReadOnly())
        return true;
    switch (command) {
    case Command::Copy:
        break;
    case Command::Paste:
        // A LineNoteEdit pastes through its limited paste; any other line edit uses the plain
        // paste.
        if (auto *note = qobject_cast<LineNoteEdit *>(field))
            note->pasteLimited();
        else
            field->paste();
        break;
    case Command::Undo:
        field->undo();
        break;
    case Command::Delete:
        // Without this check del would remove the character after the cursor.
        if (field->hasSelectedText())
            field->del();
        break;
    case Command::Cut:
        field->cut();
        break;
    case Command::SelectAll:
        break;
    case Command::Tick:
        typeText(field, EditingCommands::Tick);
        break;
    case Command::Cross:
        typeText(field, EditingCommands::Cross);
        break;
    }
    return true;
}

// A flat tool button with a bold 13-pixel font for a mark caption.
QToolButton *markButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    QFont font(QStringLiteral("Arial Black"));
    font.setPixelSize(13);
    font.setBold(true);
    button->setFont(font);
    button->setAutoRaise(true);
    // The field being edited keeps the focus while the button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The widget the menu belongs to: the field itself or the viewport of a rich-text field.
QWidget *fieldOf(QObject *watched)
{
    // A rich-text field's mouse and menu events arrive on its viewport, which maps back to the
    // QTextEdit carrying the menu property; any other widget counts as the field itself.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return nullptr;
    if (auto *area = qobject_cast<QTextEdit *>(widget->parentWidget()); area && area->viewport() == widget)
        return area;
    return widget;
}

// Dynamic property names: the menu a field uses, and the global position of a right-click menu
// waiting for its release.
const char *const MenuProperty = "qelvioEditingMenu";
const char *const PendingProperty = "qelvioPendingMenuAt";

} // namespace

EditingCommands::EditingCommands(QObject *parent) : QObject(parent) {}

// The menus have no owner widget (they serve fields of several parents); they go
// with the commands.
EditingCommands::~EditingCommands()
{
    delete m_deskMenu;
    delete m_yearMenu;
}

// desk is null once the page behind a menu's QPointer is destroyed, and then nothing is targeted;
// a page with no focused editor also gives nullptr.
QWidget *EditingCommands::deskTarget(const DeskPage *desk)
{
    if (!desk)
        return nullptr;
    // The day plan first: while it has the focus no day editor is reached.
    if (desk->memday()->hasFocus())
        return desk->memday();
    return desk->focusedDayEditor();
}

QWidget *EditingCommands::yearTarget(const YearNotesPage *year)
{
    return year ? year->focusedField() : nullptr;
}

// Chooses the focused field by the page's concrete type; any other page, or none, gives nullptr,
// which apply turns into false.
QWidget *EditingCommands::pageTarget(const NotePage *page)
{
    if (auto *desk = qobject_cast<const DeskPage *>(page))
        return deskTarget(desk);
    if (auto *year = qobject_cast<const YearNotesPage *>(page))
        return yearTarget(year);
    if (auto *lines = qobject_cast<const LineNotesPage *>(page))
        return lines->focusedField();
    return nullptr;
}

// false means the field is neither a QTextEdit nor a QLineEdit (nullptr included), so nothing ran.
bool EditingCommands::apply(Command command, QWidget *field)
{
    if (auto *rich = qobject_cast<QTextEdit *>(field))
        return applyToRichText(command, rich);
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return applyToLine(command, line);
    return false;
}

// Whether a command can do anything in the field now: what the menu greys out.
bool EditingCommands::isAvailable(Command command, const QWidget *field)
{
    const auto *rich = qobject_cast<const QTextEdit *>(field);
    const auto *line = qobject_cast<const QLineEdit *>(field);
    // A nullptr field fails both casts and so greys every item.
    if (!rich && !line)
        return false;
    const bool readOnly = rich ? rich->isReadOnly() : line->isReadOnly();
    const bool selection = rich ? rich->textCursor().hasSelection() : line->hasSelectedText();
    // Select all needs text; copy, cut and delete need a selection; every changing command also
    // needs an editable field, and paste needs text on the clipboard.
    switch (command) {
    case Command::Copy:
        return selection;
    case Command::SelectAll:
        return rich ? !rich->document()->isEmpty() : !line->text().isEmpty();
    case Command::Cut:
    case Command::Delete:
        return selection && !readOnly;
    case Command::Paste:
        return !readOnly && !QGuiApplication::clipboard()->text().isEmpty();
    case Command::Undo:
        return !readOnly && (rich ? rich->document()->isUndoAvailable() : line->isUndoAvailable());
    case Command::Tick:
    case Command::Cross:
        return !readOnly;
    }
    return false;
}

// itemNames holds the object names of the seven table items in order and, as its last entry, the
// name of 全选, so eight entries are expected. target is asked again at each trigger and each show.
QMenu *EditingCommands::buildMenu(const QString &objectName, const QStringList &itemNames,
                                  std::function<QWidget *()> target)
{
    // Created without a parent; the destructor or the next attach deletes it.
    auto *menu = new QMenu;
    menu->setObjectName(objectName);
    const auto add = [&](Command command, const QString &caption, const QString &name,
                         QKeySequence::StandardKey keys) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        // Shown as hints: the fields take these keys themselves.
        if (keys != QKeySequence::UnknownKey)
            action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The command is kept in the action so the aboutToShow handler can check each item's
        // availability.
        action->setData(int(command));
        // apply gets whatever field target returns at trigger time; a nullptr there does nothing.
        connect(action, &QAction::triggered, this, [command, target] { apply(command, target()); });
    };
    for (size_t index = 0; index < std::size(MenuItems); ++index)
        add(MenuItems[index].command, QString::fromUtf8(MenuItems[index].caption),
            itemNames.at(qsizetype(index)), MenuItems[index].keys);
    menu->addSeparator();
    add(Command::SelectAll, QStringLiteral("全选"), itemNames.last(), QKeySequence::SelectAll);
    // Items that can do nothing in the field now are greyed out, as in the line
    // fields' menus.
    connect(menu, &QMenu::aboutToShow, this, [menu, target] {
        const QWidget *field = target();
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                action->setEnabled(isAvailable(Command(action->data().toInt()), field));
        }
    });
    return menu;
}

// The filter also goes on a rich-text field's viewport, since that is where its mouse and
// context-menu events arrive.
void EditingCommands::giveMenu(QWidget *field, QMenu *menu)
{
    field->setProperty(MenuProperty, QVariant::fromValue(static_cast<QObject *>(menu)));
    field->installEventFilter(this);
    if (auto *rich = qobject_cast<QTextEdit *>(field))
        rich->viewport()->installEventFilter(this);
}

// Replaces any earlier desk menu, deleting it with its actions. All 42 day editors and memday
// share this one menu.
QMenu *EditingCommands::attachDeskMenu(DeskPage *desk)
{
    delete m_deskMenu;
    // The QPointer lets the target lambda find no page once the page is destroyed, instead of
    // calling into it.
    QPointer<DeskPage> page(desk);
    m_deskMenu = buildMenu(QStringLiteral("pmDeskTopMonCal"),
                           {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("CtrlZ1"),
                            QStringLiteral("N9"), QStringLiteral("N3"), QStringLiteral("V1"),
                            QStringLiteral("X1"), QStringLiteral("SelectAll1")},
                           [page] { return deskTarget(page); });
    // Cells are counted 1..42 here while dayEditor takes 0-based indices, hence number - 1.
    for (int number = 1; number <= DeskPage::CellCount; ++number)
        giveMenu(desk->dayEditor(number - 1), m_deskMenu);
    giveMenu(desk->memday(), m_deskMenu);
    return m_deskMenu;
}

QMenu *EditingCommands::attachYearMenu(YearNotesPage *year)
{
    delete m_yearMenu;
    QPointer<YearNotesPage> page(year);
    QStringList names;
    // Eight generic names: the seven table items, then 全选.
    for (int item = 1; item <= 8; ++item)
        names << QStringLiteral("MenuItem%1").arg(item);
    m_yearMenu = buildMenu(QStringLiteral("pmYearjishi"), names, [page] { return yearTarget(page); });
    // redt is called with month numbers from 1 to MonthCount.
    for (int month = 1; month <= YearNotesPage::MonthCount; ++month)
        giveMenu(year->redt(month), m_yearMenu);
    return m_yearMenu;
}

QToolButton *EditingCommands::createTickButton(QWidget *parent)
{
    QToolButton *button = markButton(parent, QStringLiteral("btn3"), QStringLiteral("√"));
    button->setToolTip(QStringLiteral("打勾"));
    button->setAccessibleName(button->toolTip());
    return button;
}

QToolButton *EditingCommands::createCrossButton(QWidget *parent)
{
    // The caption is the Latin X; the button inserts "×".
    QToolButton *button = markButton(parent, QStringLiteral("btn4"), QStringLiteral("X"));
    button->setToolTip(QStringLiteral("打叉"));
    button->setAccessibleName(button->toolTip());
    return button;
}

void EditingCommands::attachMarkButtons(QAbstractButton *tick, QAbstractButton *cross,
                                        std::function<NotePage *()> shownPage)
{
    // shownPage is stored and asked at each click for the page now shown.
    m_shownPage = std::move(shownPage);
    for (QAbstractButton *button : {tick, cross})
        button->setFocusPolicy(Qt::NoFocus);
    connect(tick, &QAbstractButton::clicked, this, &EditingCommands::btn3Click);
    connect(cross, &QAbstractButton::clicked, this, &EditingCommands::btn4Click);
}

// Does nothing until attachMarkButtons has given a page source; no focused field gives nullptr,
// which apply ignores.
void EditingCommands::btn3Click()
{
    if (m_shownPage)
        apply(Command::Tick, pageTarget(m_shownPage()));
}

void EditingCommands::btn4Click()
{
    if (m_shownPage)
        apply(Command::Cross, pageTarget(m_shownPage()));
}

// Only context-menu and mouse-release events on a field with a menu property are handled; all
// others pass on. A menu asked for by a right press is held until that button's release; any other
// request pops up at once.
bool EditingCommands::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *field = nullptr;
    QMenu *menu = nullptr;
    if (event->type() == QEvent::ContextMenu || event->type() == QEvent::MouseButtonRelease) {
        field = fieldOf(watched);
        if (field)
            menu = qobject_cast<QMenu *>(field->property(MenuProperty).value<QObject *>());
    }
    if (!menu)
        return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::ContextMenu) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        // mouseButtons still shows the right button while it is held down, which marks a request
        // made at the press.
        if (request->reason() == QContextMenuEvent::Mouse &&
            (QGuiApplication::mouseButtons() & Qt::RightButton)) {
            // Asked for at the press: the menu opens after the release, once the page
            // has seen the release (it records the selection and the day there).
            field->setProperty(PendingProperty, request->globalPos());
        } else {
            QPoint at = request->globalPos();
            if (request->reason() == QContextMenuEvent::Keyboard) {
                if (auto *rich = qobject_cast<QTextEdit *>(field))
                    at = rich->viewport()->mapToGlobal(rich->cursorRect().bottomLeft());
            }
            menu->popup(at);
        }
        // The context-menu event is consumed in every case, so the field's built-in menu never
        // shows.
        return true;
    }

    auto *release = static_cast<QMouseEvent *>(event);
    const QVariant pending = field->property(PendingProperty);
    // Only a right release with a stored position opens the deferred menu; the property is cleared
    // first, so one request gives one menu.
    if (release->button() == Qt::RightButton && pending.isValid()) {
        field->setProperty(PendingProperty, QVariant());
        const QPoint at = pending.toPoint();
        QPointer<QMenu> guarded(menu);
        // The zero timer runs after this release has reached the field and the page; the guarded
        // pointer skips the popup if the menu was deleted meanwhile.
        QTimer::singleShot(0, this, [guarded, at] {
            if (guarded)
                guarded->popup(at);
        });
    }
    // The release is not consumed, so the field and the page still receive it.
    return QObject::eventFilter(watched, event);
}

} // namespace qelvio::pages
