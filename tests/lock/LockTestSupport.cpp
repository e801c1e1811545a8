/*
 * Implements the helpers shared by the lock tests: writing a file that fails the test on error,
 * typing key by key, checking that texts fit, capturing messages and log lines, forcing writes to
 * fail, and giving each test a scratch lock file. MessageCapture replaces two process-wide hooks,
 * the test dialog answers and Qt's message handler, in its constructor and restores both in its
 * destructor. activeLog and passOn link the handler to the one live capture.
 */
#include "tests/lock/LockTestSupport.h"
#include "tests/helpers/TestDialogs.h"

#include "support/TextFile.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

void writeLines(const QString &path, const QStringList &lines)
{
    QString error;
    // ASSERT in a void function returns only from here. The failure prints the error text that
    // writeTextLines filled in.
    ASSERT_TRUE(qelvio::support::writeTextLines(path, lines, &error)) << error.toStdString();
}

namespace {
// Qt's log handler is a plain function; it reaches the one capture alive and passes
// every line on, so failures of Qt itself still show.
QStringList *activeLog = nullptr;
QtMessageHandler passOn = nullptr;

void collectLogLine(QtMsgType type, const QMessageLogContext &context, const QString &line)
{
    if (activeLog)
        activeLog->append(line);
    if (passOn)
        passOn(type, context, line);
}
} // namespace

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick as plain keys. Any other character, such as 芝, is
        // sent as Key_unknown carrying the character as its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void expectTextsFit(const QWidget *window)
{
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
        EXPECT_LE(label->sizeHint().height(), label->height()) << label->objectName().toStdString();
    }
    for (const QCheckBox *box : window->findChildren<QCheckBox *>())
        EXPECT_LE(box->sizeHint().width(), box->width()) << box->objectName().toStdString();
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        const QFontMetrics metrics(button->font());
        // A little room for the frame on either side.
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 8, button->width())
            << button->objectName().toStdString();
        EXPECT_LE(metrics.height() + 4, button->height()) << button->objectName().toStdString();
    }
}

MessageCapture::MessageCapture()
{
    testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
        messages.push_back(message);
        return QMessageBox::Ok;
    };
    activeLog = &logLines;
    // qInstallMessageHandler returns the handler it replaces. collectLogLine forwards every line
    // to that handler, and the destructor installs it again.
    m_previousLogHandler = qInstallMessageHandler(collectLogLine);
    passOn = m_previousLogHandler;
}

MessageCapture::~MessageCapture()
{
    // The old handler is reinstalled before the pointers are cleared, so collectLogLine is no
    // longer called by the time they become null.
    qInstallMessageHandler(m_previousLogHandler);
    activeLog = nullptr;
    passOn = nullptr;
    testdialogs::answers().onMessage = {};
}

bool MessageCapture::nothingMentions(const QString &secret) const
{
    for (const qelvio::widgets::Message &message : messages) {
        if (message.text.contains(secret) || message.caption.contains(secret))
            return false;
    }
    for (const QString &line : logLines) {
        if (line.contains(secret))
            return false;
    }
    return true;
}

WriteFailure::WriteFailure(const QString &folder) : m_folder(folder), m_asRoot(geteuid() == 0)
{
    if (!m_asRoot) {
        // Mode 0500 keeps the folder readable and searchable but not writable by its owner. The
        // destructor sets it back to 0700.
        chmod(QFile::encodeName(folder).constData(), 0500);
        return;
    }
    // A soft size limit of 8 bytes makes larger writes fail. SIGXFSZ is ignored because its
    // default action would end the test process, and both old settings are kept for the
    // destructor.
    getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    rlimit tiny = m_oldLimit;
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
}

WriteFailure::~WriteFailure()
{
    if (!m_asRoot) {
        chmod(QFile::encodeName(m_folder).constData(), 0700);
        return;
    }
    setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    std::signal(SIGXFSZ, m_oldSignal);
}

ScratchLockFile::ScratchLockFile() : m_path(m_dir.filePath(QStringLiteral("loginstr.db"))) {}
