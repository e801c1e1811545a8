/*
 * Implements the shared wallpaper test helpers: a temporary data folder whose DB3 and picture
 * folders exist from construction, solid pictures and BMP writing that fail the test on error, a
 * catcher that takes over the test dialogs' message answer while it lives, and fake shell tools
 * that append their name and arguments to one log file. Tools must be added before the code under
 * test runs them; calls() parses the log back into one list per call, and clearCalls() deletes the
 * log so later calls are recorded alone.
 */
#include "tests/wallpaper/WallpaperTestSupport.h"
#include "tests/helpers/TestDialogs.h"

#include "wallpaper/codecs/CBmp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qelvio::codecs;

namespace wallpapertest {

// m_folder is built from m_dir's path, which works because m_dir is declared before m_folder and
// so is constructed first.
TempDataFolder::TempDataFolder() : m_folder(m_dir.path())
{
    QDir().mkpath(m_folder.db3());
    QDir().mkpath(m_folder.pictureFolder());
}

QImage SolidPicture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void saveBmp(const QImage &image, const QString &path)
{
    QString error;
    ASSERT_TRUE(CBmp::saveBmp(image, path, 24, &error)) << error.toStdString();
}

MessageCatcher::MessageCatcher()
{
    // The callback holds this, so the destructor clears it. A second catcher replaces the first
    // one's callback, and whichever is destroyed first clears it for both.
    testdialogs::answers().onMessage = [this](const qelvio::widgets::Message &message) {
        m_messages.append(message);
        return QMessageBox::Ok;
    };
}

MessageCatcher::~MessageCatcher()
{
    testdialogs::answers().onMessage = {};
}

QString MessageCatcher::texts() const
{
    QStringList texts;
    for (const qelvio::widgets::Message &message : m_messages)
        texts.append(message.text);
    // The separator line keeps the texts of several messages apart for tests that search them.
    return texts.join(QStringLiteral("\n---\n"));
}

FakeTools::FakeTools() : m_log(m_dir.filePath(QStringLiteral("calls.log"))) {}

void FakeTools::add(const QString &name, const QString &body)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Arguments are written NUL-separated, each call ending with a record separator, so arguments
    // with spaces, quotes and line breaks come back exactly.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "printf '%s\\0' \"${0##*/}\" \"$@\" >> '%1'\n"
                                          "printf '\\036\\0' >> '%1'\n"
                                          "%2\n"
                                          "exit 0\n")
                               .arg(m_log, body);
    file.write(script.toUtf8());
    file.close();
    // The script is only runnable by its owner, which is enough for a PATH lookup inside the test.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment FakeTools::environment(const QString &xdgCurrentDesktop, const QString &display) const
{
    QProcessEnvironment environment;
    // HOME also points into the tools folder.
    environment.insert(QStringLiteral("PATH"), m_dir.path());
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), xdgCurrentDesktop);
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

QList<QStringList> FakeTools::calls() const
{
    QList<QStringList> calls;
    QStringList current;
    // Each call writes "name\0a\0b\0\036\0", which splits into name, a, b, "\036" and a trailing
    // empty token. The empty token is skipped only while no call is open, so an empty argument in
    // the middle of a call is kept.
    for (const QByteArray &token : testfiles::readAll(m_log).split('\0')) {
        if (token == "\036") {
            calls.append(current);
            current.clear();
        } else if (!token.isEmpty() || !current.isEmpty()) {
            current.append(QString::fromUtf8(token));
        }
    }
    return calls;
}

void FakeTools::clearCalls()
{
    QFile::remove(m_log);
}

} // namespace wallpapertest
