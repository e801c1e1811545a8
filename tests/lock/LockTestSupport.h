// Shared by the lock tests: a scratch lock file, raw file bytes, captured messages and
// a way to make the next write into a folder fail.
#pragma once

#include "widgets/MessageBox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtGlobal>
#include <sys/resource.h>
#include <vector>

void writeLines(const QString &path, const QStringList &lines);

// Types the text into the widget key by key, as a keyboard would; characters outside
// Latin-1 arrive as keys carrying their text, the way a keyboard layout sends them.
void typeText(QWidget *widget, const QString &text);

// Expects every label, check box and button of the window to show its whole text in
// the window's fonts, so no text is cut whichever CJK font stands in for "宋体".
void expectTextsFit(const QWidget *window);

// Collects every message shown while it lives instead of opening boxes, and every
// line Qt would log (warnings, debug output) meanwhile.
class MessageCapture
{
  public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    std::vector<qelvio::widgets::Message> messages;
    QStringList logLines;

    // True when no caption, text or logged line contains the secret.
    bool nothingMentions(const QString &secret) const;

  private:
    QtMessageHandler m_previousLogHandler = nullptr;
};

// Makes writes into the folder fail while it lives. A read-only folder does it for an
// ordinary user; root ignores permissions, so there the process's file size limit is
// cut to a few bytes instead (writing the file then fails the same way).
class WriteFailure
{
  public:
    explicit WriteFailure(const QString &folder);
    ~WriteFailure();

  private:
    QString m_folder;
    bool m_asRoot;
    rlimit m_oldLimit{};
    void (*m_oldSignal)(int) = nullptr;
};

// The lock file of a scratch data folder.
class ScratchLockFile
{
  public:
    ScratchLockFile();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    QString m_path;
};
