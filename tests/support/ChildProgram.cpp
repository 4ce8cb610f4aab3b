#include "support/ChildProgram.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace tw::test {

bool startChildProgram(QProcess& program, const QStringList& arguments, const QByteArray& awaited, QByteArray& said)
{
    program.setProgram(QCoreApplication::applicationFilePath());
    program.setArguments(arguments);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardOutput);
    program.start();
    return program.waitForStarted(30000) && waitUntilSaid(program, awaited, said);
}

bool waitUntilSaid(QProcess& program, const QByteArray& awaited, QByteArray& said)
{
    said += program.readAllStandardOutput();
    while (!said.contains(awaited) && program.state() == QProcess::Running && program.waitForReadyRead(60000))
        said += program.readAllStandardOutput();
    return said.contains(awaited);
}

void say(const char* what)
{
    std::puts(what);
    std::fflush(stdout);
}

} // namespace tw::test
