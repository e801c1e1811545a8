#pragma once
// A child process with pipes on its standard input and output, read line by
// line, and killed without warning when a test says so. Plain POSIX so that
// nothing but the kernel stands between the kill and the child.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

class ChildProcess
{
  public:
    // Starts the program; throws std::runtime_error when it cannot be started.
    ChildProcess(const QString &program, const QStringList &arguments);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // The next whole line of output without its line end; nothing when the
    // time runs out or the output ends first.
    std::optional<QByteArray> readLine(int timeoutMilliseconds);
    // The whole lines that have arrived so far, without waiting.
    QList<QByteArray> availableLines();

    // Ends the standard input, which the lock holder takes as its signal to go.
    void closeInput();
    void kill();
    // Waits for the child to end; returns its wait status. After the child
    // has ended, readLine() gives what it wrote before it died.
    int wait();

  private:
    bool fill(int timeoutMilliseconds);
    std::optional<QByteArray> takeLine();

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_ended = false;
    bool m_reaped = false;
    QByteArray m_buffer;
};
