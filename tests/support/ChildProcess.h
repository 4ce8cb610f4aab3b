#pragma once
// Another program at work beside the test: a child process of the test
// program (fork) running a function, which tells the test how far it got in
// words (lines) through a pipe, so the test waits on its word, never for a
// while. The child ends with the function's result as its exit status,
// without running the test program's destructors; one still running when its
// object goes is killed (SIGKILL) and reaped.
#include <QByteArray>

#include <functional>
#include <sys/types.h>

namespace tw::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::function<int(ChildProcess&)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // In the child: tells the test a word.
    bool say(const QByteArray& word);
    // In the test: waits for the child's next word; empty once it has ended.
    QByteArray hear();
    // Waits for the child to end: its exit status, or -1 when a signal ended
    // it.
    int wait();
    // Ends the child at once (SIGKILL), as a program killed midway.
    void kill();

private:
    pid_t m_pid = -1;
    int m_pipe[2] = {-1, -1};
    QByteArray m_heard;
};

} // namespace tw::test
