/*
 * Starts a program through posix_spawn with one pipe into its standard input and one carrying its
 * standard output back, and hands that output out line by line. fill() moves whatever the
 * non-blocking read end holds into m_buffer and records end of file in m_ended; takeLine() cuts
 * one newline-terminated line off the front; readLine() and availableLines() combine the two.
 * m_reaped records that the child has been waited for, so kill() and the destructor leave it
 * alone, and wait() reaps before draining the rest.
 */
#include "tests/crash/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

ChildProcess::ChildProcess(const QString &program, const QStringList &arguments)
{
    int toChild[2];
    int fromChild[2];
    // Both pipes are close-on-exec, so the child keeps only the ends duplicated onto its
    // descriptors 0 and 1, which dup2 leaves open across exec.
    if (::pipe2(toChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

    std::vector<std::string> storage{program.toStdString()};
    for (const QString &argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // posix_spawn takes argv[0] as a path and does not search PATH.
    const int result = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // With the child's ends closed in the parent, the child's exit leaves no writer on the output
    // pipe, so read then returns 0 and fill() sets m_ended.
    m_input = toChild[1];
    m_output = fromChild[0];
    if (result != 0) {
        ::close(m_input);
        ::close(m_output);
        m_reaped = true;
        throw std::runtime_error("cannot start " + storage[0]);
    }
    ::fcntl(m_output, F_SETFL, ::fcntl(m_output, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    if (!m_reaped) {
        kill();
        wait();
    }
    if (m_input >= 0)
        ::close(m_input);
    ::close(m_output);
}

bool ChildProcess::fill(int timeoutMilliseconds)
{
    if (m_ended)
        return false;
    pollfd descriptor{m_output, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, timeoutMilliseconds);
    if (ready <= 0)
        return false;
    char chunk[4096];
    // Reads until the non-blocking descriptor runs dry: a read error other than EINTR, usually
    // EAGAIN, ends the loop with true, as does end of file.
    for (;;) {
        const ssize_t count = ::read(m_output, chunk, sizeof chunk);
        if (count > 0) {
            m_buffer.append(chunk, count);
            continue;
        }
        if (count == 0)
            m_ended = true;
        else if (errno == EINTR)
            continue;
        return true;
    }
}

std::optional<QByteArray> ChildProcess::takeLine()
{
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

std::optional<QByteArray> ChildProcess::readLine(int timeoutMilliseconds)
{
    // Deadline-based so that a trickle of partial lines cannot stretch the wait.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (auto line = takeLine())
            return line;
        const int elapsed = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
        // For a 1000 ms timeout with 300 ms gone, fill() waits at most the remaining 700. Only
        // newline-terminated lines come out; a trailing fragment without a newline stays in
        // m_buffer.
        if (m_ended || elapsed >= timeoutMilliseconds || !fill(timeoutMilliseconds - elapsed))
            return takeLine();
    }
}

QList<QByteArray> ChildProcess::availableLines()
{
    fill(0);
    QList<QByteArray> lines;
    while (auto line = takeLine())
        lines.append(*line);
    return lines;
}

void ChildProcess::closeInput()
{
    if (m_input >= 0)
        ::close(m_input);
    // -1 makes a second call and the destructor skip the close.
    m_input = -1;
}

void ChildProcess::kill()
{
    // Once reaped, the process id may already belong to another process.
    if (!m_reaped)
        ::kill(m_pid, SIGKILL);
}

int ChildProcess::wait()
{
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
    // Everything the child wrote before it ended is in the pipe now.
    while (!m_ended && fill(-1)) {
    }
    return status;
}
