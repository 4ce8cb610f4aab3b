/*
 * Runs the test program again as a child process and talks with it through its standard output
 * only. startChildProgram starts it and hands over to waitUntilSaid, which gathers everything the
 * child wrote into `said` until the awaited text is there. endChildProgram signals the child and
 * adds how it ended to `how`, and say is the child's side of the talk.
 */
#include "support/ChildProgram.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdio>

namespace tw::test {

bool startChildProgram(QProcess& program, const QStringList& arguments, const QByteArray& awaited, QByteArray& said)
{
    program.setProgram(QCoreApplication::applicationFilePath());
    program.setArguments(QStringList{QStringLiteral("--program")} + arguments);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardOutput);
    program.start();
    return program.waitForStarted(30000) && waitUntilSaid(program, awaited, said);
}

bool waitUntilSaid(QProcess& program, const QByteArray& awaited, QByteArray& said)
{
    said += program.readAllStandardOutput();
    // Output already buffered is read first, so text said before this call counts. The loop stops
    // once the text is there, once the child no longer runs, or after a minute with nothing new.
    while (!said.contains(awaited) && program.state() == QProcess::Running && program.waitForReadyRead(60000))
        said += program.readAllStandardOutput();
    return said.contains(awaited);
}

bool endChildProgram(QProcess& program, int signal, int times, QByteArray& how)
{
    for (int k = 0; k < times; ++k)
        ::kill(static_cast<pid_t>(program.processId()), signal);
    if (!program.waitForFinished(60000))
        how += "\n(the program did not end)";
    else if (program.exitStatus() != QProcess::NormalExit)
        how += "\n(the program crashed)";
    else
        how += "\n(the program ended with status " + QByteArray::number(program.exitCode()) + ')';
    // True only for an ended child that exited normally with status 0.
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0 && program.state() == QProcess::NotRunning;
}

void say(const char* what)
{
    std::puts(what);
    std::fflush(stdout);
}

} // namespace tw::test
