// The program ended by the system rather than by the user: this suite starts
// the program's own main window and event loop in a child process (this
// very program, run with "--program"), lets it edit a strategy description
// as a user types (or type a leg's quantity, its editor left open, or
// download a chain first), and sends it SIGTERM or SIGHUP while it is idle or
// while its exit question is open, twice in a row. The program must end at
// once, without answering anything, having written the unsaved strategies
// and quotes to files of their own (kept work) before it unloads any window,
// and then what File > Exit writes; every later start names those files.
#include "QuoteServer.h"
#include "app/CAppSettings.h"
#include "app/CErrorHandler.h"
#include "app/MessageDialog.h"
#include "app/QtDialogs.h"
#include "app/SessionEnd.h"
#include "app/Tools.h"
#include "app/TwApplication.h"
#include "mainwindow/frmStrategies.h"
#include "model/StrategiesFile.h"
#include "platform/FileWrite.h"
#include "platform/RegistryStore.h"
#include "platform/RichTextBox.h"
#include "support/ChildProgram.h"
#include "support/FileSizeLimit.h"
#include "support/MainWindowControls.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/RenameWatch.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "workspace/KeptWork.h"
#include "MainWindowFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <csignal>
#include <cstdio>

using namespace tw;

namespace {

const QString kTyped = QStringLiteral("Kept at the end");
const QString kQuantity = QStringLiteral("9");

using test::say;

// The child: the program's start and event loop. It types into the
// description of the selected strategy, says "edited" on its output (and
// traces into "end.trace.txt" from then on), and in mode "question" then
// chooses File > Exit, whose question stays open; it says "question" once the
// question shows. In mode "unwritable" it answers the message about settings
// that cannot be written. In mode "download" it first downloads ZYX from a
// quote server of its own serving the sample files' folder. In mode "save" it
// chooses File > Save strategies, says each message and answers it, then says
// "saved".
int runProgram(int argc, char** argv)
{
    platform::ignoreFileSizeSignal(); // as the program's own main() does first
    TwApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(2);
    const QString folder = QFileInfo(args.value(4)).path(); // the sample files'
    setProcessArguments({QStringLiteral("-S"), args.value(3), QStringLiteral("-O"), args.value(4)});
    QtDialogs dialogs;
    setDialogs(&dialogs);
    struct OkToMessages : QObject {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (auto* box = qobject_cast<MessageDialog*>(o); box != nullptr && e->type() == QEvent::Show) {
                say(qPrintable(QStringLiteral("message: ") + box->text()));
                QTimer::singleShot(0, box, [box] { box->accept(); });
            }
            return false;
        }
    } okToMessages;
    if (mode == QLatin1String("unwritable") || mode == QLatin1String("save"))
        app.installEventFilter(&okToMessages);
    Main();
    frmStrategies* w = frmStrategies::instance();
    if (w == nullptr)
        return 2;
    struct QuestionWatch : QObject {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<MessageDialog*>(o) != nullptr)
                say("question");
            return false;
        }
    } watch;
    app.installEventFilter(&watch);
    tools::QuoteServerOptions served;
    served.folder = folder;
    tools::QuoteServer server(served);
    const auto edited = [folder] {
        errorHandler().setTracingLogFile(folder + QStringLiteral("/end.trace.txt"));
        errorHandler().setTracingEnabled(true);
        say("edited");
    };
    QTimer::singleShot(0, w, [w, mode, &server, edited] {
        if (mode == QLatin1String("save")) {
            test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save strategies"));
            return say("saved");
        }
        if (mode == QLatin1String("download")) {
            if (!server.listen())
                return;
            appSettings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("QuoteServerHost"), QStringLiteral("127.0.0.1"));
            appSettings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("QuoteServerPort"), int(server.port()));
            ui::txtTicker(w)->setText(QStringLiteral("ZYX"));
            QTest::mouseClick(ui::cmdDownload(w), Qt::LeftButton);
        }
        if (mode == QLatin1String("quantity")) {
            // The quantity editor of the first leg, opened and typed into.
            platform::Grid* legs = ui::gdParams(w);
            if (!test::focusOn(legs->view()))
                return;
            QTest::mouseDClick(legs->view()->viewport(), Qt::LeftButton, {}, test::gridCellCentre(legs, 1, 6));
            ui::txtEdit(w)->selectAll();
            QTest::keyClicks(ui::txtEdit(w), kQuantity);
            return edited();
        }
        platform::RichTextBox* box = ui::rtfDescription(w);
        if (!test::focusOn(box))
            return;
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, kTyped);
        edited();
        if (mode == QLatin1String("question"))
            test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Exit"));
    });
    return execProgram(w);
}

// The kept files of a kind ("strategies", "quotes") in the settings'
// folder.
QStringList keptFilesOf(const QString& kind = QStringLiteral("strategies"))
{
    return QDir(keptFolder()).entryList({QStringLiteral("Unsaved %1 *").arg(kind)}, QDir::Files);
}

using test::bytesOf;

// Starts the program in `mode` on `stg` and waits until it has said `awaited`.
bool startProgram(QProcess& program, const QString& mode, const test::SampleFiles& files, const QByteArray& awaited,
                  QByteArray& said, const QString& stg = {})
{
    return test::startChildProgram(program, {mode, stg.isEmpty() ? files.stg : stg, files.opt},
                                   awaited, said);
}

// How many of the kept files at `paths` each of the next two starts (on the
// library `stg`) names, the user choosing Later.
QList<qsizetype> timesNamedAtTwoStarts(const test::SampleFiles& files, const QStringList& paths,
                                       const QString& stg = {})
{
    QList<qsizetype> told;
    for (int start = 1; start <= 2; ++start) {
        test::ScriptedDialogs dialogs;
        {
            test::MainWindowRun run({QStringLiteral("-S"), stg.isEmpty() ? files.stg : stg, QStringLiteral("-O"), files.opt});
            if (run.window() == nullptr || !run.close())
                return {};
        }
        qsizetype named = 0;
        for (const auto& list : std::as_const(dialogs.keptWorkLists))
            named += std::count_if(list.begin(), list.end(), [&](const KeptWorkEntry& e) { return paths.contains(e.path); });
        told.append(named);
    }
    return told;
}

void clearKeptFolders()
{
    for (const QString& folder : ownKeptFolders())
        QDir(folder).removeRecursively();
}

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

    test::SampleFiles m_files;
    QString m_served; // the chain the child's quote server serves for ZYX

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.write());
        m_served = m_files.dir.filePath(QStringLiteral("ZYX.opt"));
        QVERIFY(QFile::copy(test::shippedFile(QStringLiteral("SAMPLE.opt")), m_served));
    }

    void theSystemsEndWritesEverythingAndKeepsTheStrategies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addRow("idle, SIGTERM") << QStringLiteral("idle") << int(SIGTERM);
        QTest::addRow("idle, SIGHUP") << QStringLiteral("idle") << int(SIGHUP);
        QTest::addRow("exit question open, SIGTERM") << QStringLiteral("question") << int(SIGTERM);
        QTest::addRow("exit question open, SIGHUP") << QStringLiteral("question") << int(SIGHUP);
        QTest::addRow("quantity editor open, SIGTERM") << QStringLiteral("quantity") << int(SIGTERM);
        QTest::addRow("chain downloaded, SIGTERM") << QStringLiteral("download") << int(SIGTERM);
    }
    void theSystemsEndWritesEverythingAndKeepsTheStrategies()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        test::environment().clearSettings();
        clearKeptFolders();
        const QByteArray userFile = bytesOf(m_files.stg);
        QVERIFY(QDir().mkpath(platform::RegistryStore::folder()));
        const QString trace = m_files.dir.filePath(QStringLiteral("end.trace.txt"));
        QFile::remove(trace);

        QProcess program;
        const QByteArray awaited = mode == QLatin1String("question") ? "question" : "edited";
        QByteArray said;
        QVERIFY2(startProgram(program, mode, m_files, awaited, said), said.constData());
        test::RenameWatch watch({keptFolder(), platform::RegistryStore::folder()});
        QVERIFY(watch.active());

        // A second signal while the first is handled writes nothing twice.
        QVERIFY2(test::endChildProgram(program, signal, 2, said), said.constData());

        // The settings replaced in one write; the kept files, whole from
        // the start, need no copy renamed over them.
        const QString settingsFile = platform::RegistryStore().filePath();
        QCOMPARE(watch.renamed(), QStringList{settingsFile});
        const QStringList kept = keptFilesOf();
        QCOMPARE(kept.size(), 1);
        const QString path = QDir(keptFolder()).filePath(kept.first());
        const QRegularExpression named(QStringLiteral("/Unsaved strategies \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.stg$"));
        QVERIFY2(named.match(path).hasMatch(), qPrintable(path)); // the date and time of the end

        // Kept before any window was unloaded.
        const QString traced = QString::fromUtf8(bytesOf(trace));
        const qsizetype keptAt = traced.indexOf(QStringLiteral("Message: Kept in a file of its own: ") + path);
        QVERIFY2(keptAt >= 0, qPrintable(traced));
        for (const char* unload : {"frm3dChart.Form_Unload", "frmChart.SaveParams", "frmStrategies.Form_Unload"})
            QVERIFY2(traced.indexOf(QStringLiteral("Entered routine: Tarnwell.") + QLatin1String(unload)) > keptAt, unload);

        // What File > Exit writes (compared value by value with closing by the
        // window-places suite, with the real program).
        QCOMPARE(test::storedText(QStringLiteral("LastFile")), QFileInfo(m_files.opt).absoluteFilePath());
        QCOMPARE(test::storedText(QStringLiteral("StgSelectedStrategy")), QStringLiteral("T1S1"));
        QCOMPARE(test::storedInt(QStringLiteral("CCCount"), -1), 1);

        // The strategies: the user's file as it was, the edit in a file of
        // its own, recorded as kept work.
        QCOMPARE(bytesOf(m_files.stg), userFile);
        QVERIFY(findKeptFile(path));
        const auto library = readStrategiesFile(path);
        const auto original = readStrategiesFile(m_files.stg);
        QCOMPARE(library->Count(), original->Count());
        if (mode == QLatin1String("quantity")) {
            QCOMPARE(library->Item(1)->Strategies()->Item(1)->Params()->Item(1)->Quantity(), kQuantity.toShort());
            QVERIFY(original->Item(1)->Strategies()->Item(1)->Params()->Item(1)->Quantity() != kQuantity.toShort());
        } else {
            const QString description = library->Item(1)->Strategies()->Item(1)->Description();
            QVERIFY2(description.contains(kTyped), qPrintable(description));
            QVERIFY(!original->Item(1)->Strategies()->Item(1)->Description().contains(kTyped));
        }

        // The downloaded chain as received, in a file of its own.
        const QStringList quotes = keptFilesOf(QStringLiteral("quotes"));
        QCOMPARE(quotes.size(), mode == QLatin1String("download") ? 1 : 0);
        QStringList paths{path};
        for (const QString& name : quotes) {
            paths.append(QDir(keptFolder()).filePath(name));
            QVERIFY2(name.endsWith(QLatin1String(" ZYX.opt")), qPrintable(name));
            QVERIFY(findKeptFile(paths.last()));
            QCOMPARE(bytesOf(paths.last()), bytesOf(m_served));
        }

        // Every start says where the strategies and quotes are, until the
        // user deals with them.
        QCOMPARE(timesNamedAtTwoStarts(m_files, paths), (QList<qsizetype>{paths.size(), paths.size()}));
        QVERIFY(QFileInfo::exists(path));
    }

    // The whole home read-only: the strategies go to the library's folder,
    // and every later start names them, whatever library it opens (the
    // settings that would name the library could not be written).
    void aHomeThatCannotBeWrittenSendsTheStrategiesToTheLibrarysFolder()
    {
        clearKeptFolders();
        const QString blocked = m_files.dir.filePath(QStringLiteral("no home"));
        QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), blocked);
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            env.insert(QLatin1String(var), blocked + u'/' + QLatin1String(var));
        QProcess program;
        program.setProcessEnvironment(env);
        QByteArray said;
        QVERIFY2(startProgram(program, QStringLiteral("unwritable"), m_files, "edited", said), said.constData());
        QVERIFY2(test::endChildProgram(program, SIGTERM, 1, said), said.constData());

        const QDir library(m_files.dir.path());
        const QStringList kept = library.entryList({QStringLiteral("Unsaved strategies *.stg")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString path = library.filePath(kept.first());
        QVERIFY(readStrategiesFile(path)->Item(1)->Strategies()->Item(1)->Description().contains(kTyped));

        QTemporaryDir elsewhere;
        const QString other = test::writeSampleStrategies(elsewhere.path(), QStringLiteral("other.stg"));
        QCOMPARE(timesNamedAtTwoStarts(m_files, {path}, other), (QList<qsizetype>{1, 1}));
        QVERIFY(QFile::remove(path));
        clearKeptFolders();
    }

    // A session manager that kills the program soon after asking it to end,
    // while every fsync takes 400 ms: killed once the kept files have
    // their names, it leaves them whole.
    void killedWhileTheDiskIsSlowItLeavesTheKeptFilesWhole()
    {
        test::environment().clearSettings();
        clearKeptFolders();
        QVERIFY(QDir().mkpath(keptFolder()));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TW_SLOW_SYNC_MODULE));
        // The sanitizer build's runtime would refuse a library loaded before it.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + ":verify_asan_link_order=0");
        program.setProcessEnvironment(env);
        QByteArray said;
        QVERIFY2(startProgram(program, QStringLiteral("download"), m_files, "edited", said), said.constData());
        test::RenameWatch watch({keptFolder()});
        QVERIFY(watch.active());
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        const QDir folder(keptFolder());
        while (folder.entryList({QStringLiteral("Unsaved *")}, QDir::Files).size() < 2 && watch.wait(60000))
            watch.renamed();
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit); // killed, not ended
        const QStringList kept = folder.entryList({QStringLiteral("Unsaved *")}, QDir::Files); // quotes, strategies
        QCOMPARE(kept.size(), 2);
        QCOMPARE(bytesOf(folder.filePath(kept.at(0))), bytesOf(m_served));
        QVERIFY(readStrategiesFile(folder.filePath(kept.at(1)))->Item(1)->Strategies()->Item(1)->Description().contains(kTyped));
        // A first run (no settings written): every later start names both.
        QCOMPARE(timesNamedAtTwoStarts(m_files, {folder.filePath(kept.at(0)), folder.filePath(kept.at(1))}),
                 (QList<qsizetype>{2, 2}));
        clearKeptFolders();
    }

    // A file size limit (ulimit -f) ends no program: a save of a library
    // larger than the limit tells why it failed and leaves the file as it was.
    void aFileSizeLimitFailsTheSaveAndEndsNothing()
    {
        test::environment().clearSettings();
        const QString library = m_files.dir.filePath(QStringLiteral("larger.stg"));
        QVERIFY(QFile::copy(test::shippedFile(QStringLiteral("DEFAULT.STG")), library));
        const QByteArray before = bytesOf(library);
        constexpr rlim_t kLimit = 12 * 1024;
        QVERIFY(before.size() > qsizetype(kLimit));
        QProcess program;
        program.setChildProcessModifier([] { test::lowerFileSizeLimit(kLimit); });
        QByteArray said;
        QVERIFY2(startProgram(program, QStringLiteral("save"), m_files, "saved", said, library), said.constData());
        QCOMPARE(said.count("message: "), 1);
        QVERIFY2(said.contains("cannot be written: the file would be larger than the system allows."), said.constData());
        QCOMPARE(bytesOf(library), before);
        QVERIFY2(test::endChildProgram(program, SIGTERM, 1, said), said.constData());
    }
};

TW_QTEST_MAIN_WITH_CHILD(SessionEndTest, runProgram)
#include "SessionEndTest.moc"
