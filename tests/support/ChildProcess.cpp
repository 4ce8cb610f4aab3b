/*
 * Forks a child that runs a function and reports newline-ended words over a pipe; the parent reads
 * them with hear, and kill or the destructor ends and reaps the child.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw::test {

ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body)
{
    // Without a pipe no child is forked; m_pid stays -1, so kill and wait do nothing.
    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(m_pipe[0]);
        ::_exit(body(*this));
    }
    ::close(m_pipe[1]);
    m_pipe[1] = -1;
}

ChildProcess::~ChildProcess()
{
    kill();
    ::close(m_pipe[0]);
}

void ChildProcess::kill()
{
    if (m_pid > 0 && ::kill(m_pid, SIGKILL) == 0)
        wait();
}

bool ChildProcess::say(const QByteArray& word)
{
    const QByteArray line = word + '\n';
    return ::write(m_pipe[1], line.constData(), static_cast<size_t>(line.size())) == line.size();
}

QByteArray ChildProcess::hear()
{
    qsizetype end = -1;
    while ((end = m_heard.indexOf('\n')) < 0) {
        char buffer[256];
        const ssize_t n = ::read(m_pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        m_heard.append(buffer, n);
    }
    const QByteArray word = m_heard.left(end);
    // Bytes after the first line stay for the next call: reading "a\nb" returns "a" and keeps "b".
    m_heard.remove(0, end + 1);
    return word;
}

int ChildProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    // A child ended by kill's SIGKILL yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tw::test
