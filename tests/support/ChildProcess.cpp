#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw::test {

ChildProcess::ChildProcess(const std::function<int(ChildProcess&)>& body)
{
    int down[2];
    int up[2];
    if (::pipe2(down, O_CLOEXEC) != 0)
        return;
    if (::pipe2(up, O_CLOEXEC) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        m_in = down[0];
        m_out = up[1];
        ::_exit(body(*this));
    }
    ::close(down[0]);
    ::close(up[1]);
    m_in = up[0];
    m_out = down[1];
}

ChildProcess::~ChildProcess()
{
    kill();
    for (const int fd : {m_in, m_out}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool ChildProcess::say(const QByteArray& word)
{
    const QByteArray line = word + '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_out, line.constData() + done, static_cast<size_t>(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray ChildProcess::hear()
{
    for (;;) {
        if (const qsizetype end = m_heard.indexOf('\n'); end >= 0) {
            const QByteArray word = m_heard.left(end);
            m_heard.remove(0, end + 1);
            return word;
        }
        char buffer[256];
        const ssize_t n = ::read(m_in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        m_heard.append(buffer, n);
    }
}

int ChildProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::kill()
{
    if (m_pid > 0 && ::kill(m_pid, SIGKILL) == 0)
        wait();
}

} // namespace tw::test
