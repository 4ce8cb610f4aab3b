// Two programs on one strategies library, each saving it with File > Save
// strategies as a user does. The other program is this very test program run
// as a child ("--program"): the program's own start and event loop, which
// types into a strategy's description and saves, its save held up in the
// sync of its copy until this one's save has come to the file. No save may
// write over a change it has not read: the second asks first.
#include "app/QtDialogs.h"
#include "app/SessionEnd.h"
#include "app/Tools.h"
#include "app/TwApplication.h"
#include "mainwindow/frmStrategies.h"
#include "model/StrategiesFile.h"
#include "platform/FileWrite.h"
#include "platform/RichTextBox.h"
#include "support/ChildProgram.h"
#include "support/FileSystemCalls.h"
#include "support/MainWindowControls.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "workspace/LibraryEdits.h"
#include "MainWindowFixtures.h"

#include <QProcess>
#include <QtTest>

#include <memory>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace tw;

namespace {

const QString kTyped = QStringLiteral("Saved by the other program");

// Waits (a minute at most) until another open of the file at `path` has
// been closed: another program has come to the file, to lock or read it.
void waitForAnotherOpen(const QString& path)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE) < 0)
        return;
    test::say("syncing");
    pollfd ready{watch, POLLIN, 0};
    ::poll(&ready, 1, 60000);
    ::close(watch);
}

// The child: the program on the library `stg`, which types into the
// description of the selected strategy and saves; the sync of its save's
// copy waits until another program has come to the library. It says
// "syncing" then, and "saved" once the save has ended.
int runProgram(int argc, char** argv)
{
    TwApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString stg = args.value(2);
    setProcessArguments({QStringLiteral("-S"), stg, QStringLiteral("-O"), args.value(3)});
    QtDialogs dialogs;
    setDialogs(&dialogs);
    Main();
    frmStrategies* w = frmStrategies::instance();
    if (w == nullptr)
        return 2;
    test::FileSystemCalls calls;
    calls.before(test::FsCall::SyncFile, [&calls, stg] {
        calls.before(test::FsCall::SyncFile, nullptr);
        waitForAnotherOpen(stg);
    });
    QTimer::singleShot(0, w, [w] {
        platform::RichTextBox* box = ui::rtfDescription(w);
        if (!test::focusOn(box))
            return;
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, kTyped);
        if (test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save strategies")))
            test::say("saved");
    });
    return execProgram(w);
}

} // namespace

class TwoProgramsTest : public QObject {
    Q_OBJECT

    test::SampleFiles m_files;
    test::ScriptedDialogs* m_dialogs = nullptr;
    std::unique_ptr<test::MainWindowRun> m_run; // this program, on the library

    // Chooses File > Save strategies here; the texts of the messages it gave.
    QStringList save()
    {
        m_dialogs->messages.clear();
        if (!test::chooseFromMenuBar(m_run->window(), QStringLiteral("&File"), QStringLiteral("Save strategies")))
            return {QStringLiteral("(no Save strategies)")};
        QStringList texts;
        for (const auto& m : m_dialogs->messages)
            texts.append(m.text);
        return texts;
    }

private slots:
    void init()
    {
        test::environment().clearSettings();
        QVERIFY(m_files.write());
        m_dialogs = new test::ScriptedDialogs;
        m_run = std::make_unique<test::MainWindowRun>(QStringList{"-S", m_files.stg, "-O", m_files.opt});
        QVERIFY(m_run->window() != nullptr);
    }
    void cleanup()
    {
        m_run.reset();
        delete m_dialogs;
    }

    // The other program saves first; this one's save, a moment later, waits
    // for it and then asks before writing over its change: No leaves it.
    void theSecondOfTwoSavesAtOnceAsksFirst()
    {
        m_dialogs->messageAnswers = {Msg::No};
        QProcess other;
        QByteArray said;
        QVERIFY2(test::startChildProgram(other, {m_files.stg, m_files.opt}, "syncing", said), said.constData());
        QCOMPARE(save(), QStringList{changedElsewhereQuestion(m_files.stg)});
        QVERIFY2(test::waitUntilSaid(other, "saved", said), said.constData());
        QVERIFY(readStrategiesFile(m_files.stg)->Item(1)->Strategies()->Item(1)->Description().contains(kTyped));
        QVERIFY2(test::endChildProgram(other, SIGTERM, 1, said), said.constData());
    }

    // Yes writes over the change it was asked about: one made while the
    // question was open is asked about again.
    void aChangeMadeWhileTheQuestionIsOpenIsAskedAboutAgain()
    {
        const QByteArray first = test::bytesOf(m_files.stg) + "first";
        const QByteArray second = test::bytesOf(m_files.stg) + "second";
        QVERIFY(platform::replaceFile(m_files.stg, first, nullptr));
        m_dialogs->messageAnswers = {Msg::Yes, Msg::No};
        m_dialogs->onMessage = [&] { platform::replaceFile(m_files.stg, second, nullptr); };
        QCOMPARE(save().size(), 2);
        QCOMPARE(test::bytesOf(m_files.stg), second);
    }

    // A save that finds the file locked all the while says so plainly, and
    // writes nothing.
    void aFileLockedAllTheWhileIsToldAndLeft()
    {
        const QByteArray before = test::bytesOf(m_files.stg);
        platform::FileLock other;
        QCOMPARE(other.take(m_files.stg, std::chrono::milliseconds(0)), 0);
        const QStringList told = save();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains("another program has been saving it for 5 seconds and still holds it. Nothing was written"),
                 qPrintable(told[0]));
        QCOMPARE(test::bytesOf(m_files.stg), before);
    }
};

TW_QTEST_MAIN_WITH_CHILD(TwoProgramsTest, runProgram)
#include "TwoProgramsTest.moc"
