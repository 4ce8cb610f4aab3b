#pragma once
// Another program at work beside the test, as a child process of the test
// program (fork) running a function: the two tell each other words (lines)
// through pipes, so each waits on the other's word, never for a while. The
// child ends with the function's result as its exit status, without running
// the test program's destructors; a child still running when its object goes
// is killed (SIGKILL) and reaped.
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
    pid_t pid() const { return m_pid; }

    // Says a word to the other side (the parent to the child, or back).
    bool say(const QByteArray& word);
    // Waits for the other side's next word; empty when it has closed its end
    // (a child that ended says nothing more).
    QByteArray hear();

    // Waits for the child to end: its exit status, or -1 when a signal ended
    // it.
    int wait();
    // Ends the child at once (SIGKILL) and reaps it.
    void kill();

private:
    pid_t m_pid = -1;
    int m_in = -1;  // the other side's words
    int m_out = -1; // to the other side
    QByteArray m_heard;
};

} // namespace tw::test
