#pragma once
// What the suites on a real window system (tw_add_qtest_x11) share: how long
// they wait for the window manager, and a window's frame as the window
// manager has it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <sys/types.h>

namespace tw::test {

// How long a wait on the window manager (a window framed, placed, maximised)
// or on a program a suite started may last before the suite fails. Every
// such wait ends as soon as its state is reached; the limit only ends one
// that never would, so it is generous: openbox on a busy machine may take
// seconds, and the sanitizer build's programs run several times slower
// (TW_TEST_TIME_SCALE).
constexpr int kWindowSystemWait = 60000 * TW_TEST_TIME_SCALE;

// The outer rectangle of a top-level window, its frame included, as the
// window manager last announced it. QWidget::frameGeometry() keeps the frame
// of the window's last move or resize, and openbox may announce a new frame
// after the resize that goes with it (a maximised window's, thinner than a
// normal one's), so it is read from the window's QWindow.
inline QRect frameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameGeometry() : window->frameGeometry();
}

// True once the window manager has framed the shown window.
inline bool isFramed(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && handle != nullptr && !handle->frameMargins().isNull();
}

// Runs the event loop until `done` holds or `ms` have passed, sleeping while
// it has nothing to do as the program's own loop does (QTRY_* never lets it
// sleep, so what the program leaves for its idle moments never comes there).
template <class Done>
bool waitSleepingUntil(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    QTimer look; // wakes the loop to look again
    look.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// Holds the suite's own window manager (the one run-x11.sh started for its
// display) still while it lives, so that what needs its answer (a framed
// window's move or resize) waits until the test has seen what came before:
// the order of the answers is the test's, whatever the machine's load.
// Taken only once the window manager has done all it does for a window
// shown (it holds the server only while it frames a window).
class WindowManagerHeld {
public:
    WindowManagerHeld() : m_pid(static_cast<pid_t>(qEnvironmentVariableIntValue("TW_WINDOW_MANAGER_PID")))
    {
        if (m_pid <= 0 || ::kill(m_pid, SIGSTOP) != 0)
            m_pid = 0;
    }
    ~WindowManagerHeld() { release(); }
    WindowManagerHeld(const WindowManagerHeld&) = delete;
    WindowManagerHeld& operator=(const WindowManagerHeld&) = delete;
    // False when there is no such window manager (a suite not run through
    // run-x11.sh).
    bool held() const { return m_pid > 0; }
    void release()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

} // namespace tw::test
