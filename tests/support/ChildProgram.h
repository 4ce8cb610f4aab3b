#pragma once
// The test program run once more as a child process, to run the program's own
// start and event loop beside the test's (its main() sees "--program" first
// and runs the program instead of the tests). The child tells the test how
// far it got in lines on its standard output (say), and the test waits for
// those lines, never for a while.
#include <QByteArray>
#include <QStringList>

class QProcess;

namespace tw::test {

// Starts this very program with "--program" and `arguments` and waits until
// it has said `awaited`; `said` then holds everything it said. False when it
// ended, or said nothing for a minute, first.
bool startChildProgram(QProcess& program, const QStringList& arguments, const QByteArray& awaited, QByteArray& said);
// Waits until the started child has said `awaited` (as above).
bool waitUntilSaid(QProcess& program, const QByteArray& awaited, QByteArray& said);
// Sends the child `signal` `times` times in a row and waits (a minute at
// most) for it to end. True when it ended of itself with status 0; how it
// ended is added to `how` (what it said, as a rule).
bool endChildProgram(QProcess& program, int signal, int times, QByteArray& how);

// In the child: says `what` on a line of its own, at once.
void say(const char* what);

} // namespace tw::test
