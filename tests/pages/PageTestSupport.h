// What the note-page tests share: a fresh database in a temporary folder, a second
// connection to look into it (and to break it on purpose), and the message boxes
// caught instead of shown.
#pragma once

#include "store/TDM.h"
#include "tests/helpers/TestDialogs.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

class PageDatabase
{
  public:
    PageDatabase()
    {
        testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
            messages.append(message.text);
            return answer;
        };
        database = std::make_unique<qelvio::store::TDM>(file());
    }
    ~PageDatabase() { testdialogs::answers().onMessage = {}; }

    QString file() const { return directory.filePath(QStringLiteral("CalendarD.db")); }
    QString folder() const { return directory.path(); }

    // Runs SQL on a connection of its own; fails the test on an error.
    void execute(const QString &sql) const
    {
        sqlite3 *handle = open();
        char *error = nullptr;
        const int result = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
    }

    // The first column of every row the query gives, as text ("<null>" for NULL).
    QStringList column(const QString &sql) const
    {
        sqlite3 *handle = open();
        sqlite3_stmt *statement = nullptr;
        QStringList values;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return values;
    }

    // Makes every write to `table` fail, as a full disk would, until allowWrites.
    void refuseWrites(const QString &table) const
    {
        for (const char *event : {"INSERT", "UPDATE"})
            execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, "
                                   "'disk full'); END;")
                        .arg(table, QLatin1String(event)));
    }
    void allowWrites(const QString &table) const
    {
        for (const char *event : {"INSERT", "UPDATE"})
            execute(QStringLiteral("DROP TRIGGER refuse_%1_%2;").arg(table, QLatin1String(event)));
    }

    QTemporaryDir directory;
    std::unique_ptr<qelvio::store::TDM> database;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

  private:
    sqlite3 *open() const
    {
        sqlite3 *handle = nullptr;
        EXPECT_EQ(sqlite3_open(file().toUtf8().constData(), &handle), SQLITE_OK);
        sqlite3_busy_timeout(handle, 2000);
        return handle;
    }
};

// Types text key by key as a keyboard layout would, Chinese and characters beyond
// the Basic Multilingual Plane included (QTest::keyClicks knows only Latin-1).
inline void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const qsizetype width = text.at(index).isHighSurrogate() && index + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(index, width), Qt::NoModifier);
        index += width - 1;
    }
}

// Commits text as a Chinese input method does: a whole phrase at once.
inline void commitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Shows a page at the size it has in the main window and makes its window active, so
// clicks give the keyboard focus as they do on screen.
inline void showActive(QWidget *widget, const QSize &size = QSize(790, 564))
{
    widget->resize(size);
    widget->show();
    widget->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
}

// A click where a user clicks into a field.
inline void clickInto(QWidget *field, const QPoint &at = QPoint(4, 4))
{
    QTest::mouseClick(field, Qt::LeftButton, {}, at);
}
