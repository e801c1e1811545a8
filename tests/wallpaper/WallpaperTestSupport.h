// What the wallpaper tests share: a data folder of their own, pictures made in code, message boxes
// caught instead of shown, and fake desktop tools on PATH that record how they were called.
#pragma once

#include "support/DataFolder.h"
#include "tests/helpers/TestFiles.h"
#include "widgets/MessageBox.h"

#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace wallpapertest {

// A fresh data folder with DB3 and source/DeskTopBG.
class TempDataFolder
{
  public:
    TempDataFolder();
    const qelvio::support::DataFolder &folder() const { return m_folder; }
    QString pictureFolder() const { return m_folder.pictureFolder(); }
    QString picture(const QString &name) const { return pictureFolder() + u'/' + name; }
    QString root() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    qelvio::support::DataFolder m_folder;
};

QImage SolidPicture(int width, int height, QRgb colour);
// Writes a 24-bit BMP; fails the test when it cannot.
void saveBmp(const QImage &image, const QString &path);

// Catches every message box while alive; each is answered with Ok.
class MessageCatcher
{
  public:
    MessageCatcher();
    ~MessageCatcher();
    const QList<qelvio::widgets::Message> &messages() const { return m_messages; }
    QString texts() const;

  private:
    QList<qelvio::widgets::Message> m_messages;
};

// A folder of fake tools. Each tool records its name and arguments in a shared log, then runs the
// shell snippet it was given (to print what the real tool prints, or to fail).
class FakeTools
{
  public:
    FakeTools();
    void add(const QString &name, const QString &body = QString());
    // PATH holds only the fake tools, so a real desktop tool is never reached.
    QProcessEnvironment environment(const QString &xdgCurrentDesktop,
                                    const QString &display = QString()) const;
    // One entry per call: the tool's name followed by its arguments.
    QList<QStringList> calls() const;
    void clearCalls();
    QString folder() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    QString m_log;
};

} // namespace wallpapertest
