// The way back to work an end by the system kept: the start lists every kept
// file that is not dealt with, and its choices open a file at once (the
// strategies as the library's unsaved strategies, the quotes as the chain),
// leave it for the next start, or throw it away after a question. A kept file
// goes only when the user throws it away or saves its work to a file of the
// user's; saved onto itself it is the user's file; work dropped unsaved (a
// load, Exit anyway) leaves it for the next start. A kept chain is never the
// chain later starts open. The start sweeps only the program's own folders.
#include "MainWindowFixtures.h"
#include "app/Dialogs.h"
#include "app/Tools.h"
#include "mainwindow/frmStrategies.h"
#include "model/StrategiesFile.h"
#include "model/StrategyTemplates.h"
#include "platform/RegistryStore.h"
#include "support/FileSystemCalls.h"
#include "support/MainWindowControls.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "workspace/AnalysisSession.h"
#include "workspace/KeptWork.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tw;
using test::ScriptedDialogs;

class KeptWorkTest : public QObject {
    Q_OBJECT

    test::SampleFiles m_files;
    QTemporaryDir m_home;
    QByteArray m_oldHome;

    // Strategies (the sample library with a group more) and the quotes of
    // the sample chain, kept as an end by the system keeps them.
    KeptPaths keep(const QString& group = QStringLiteral("Kept group"), const QDateTime& when = QDateTime::currentDateTime())
    {
        auto edited = readStrategiesFile(m_files.stg);
        edited->Add(group, QString());
        const marketdata::QuoteLines quotes = marketdata::readOptionChainFile(m_files.opt);
        return writeKeptFiles({edited.get(), m_files.stg, &quotes, QStringLiteral("MSFT")}, keptFolders(m_files.stg),
                              nullptr, when);
    }
    static bool hasRecord(const QString& path) { return findKeptFile(path); }
    QStringList listed(const ScriptedDialogs& dialogs, int list = 0)
    {
        QStringList paths;
        for (const KeptWorkEntry& entry : dialogs.keptWorkLists.value(list))
            paths.append(entry.path);
        return paths;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.write() && m_home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    void cleanupTestCase() { qputenv("HOME", m_oldHome); }
    void init()
    {
        test::environment().clearSettings();
        for (const QString& folder : ownKeptFolders())
            QDir(folder).removeRecursively();
        test::storeQuietStart();
    }

    void openFromTheListThenSaveUnderTheUsersNamesAndLaterStartsOpenThose()
    {
        const KeptPaths kept = keep();
        // What killed programs left in the program's own folder goes at the
        // start; a file of the user's named alike, in the home folder, stays.
        const QString leftover = keptFolder() + QStringLiteral("/.tarnwell-save-AbC123");
        const QString users = m_home.filePath(QStringLiteral(".tarnwell-save-abc123"));
        QVERIFY(test::writeFile(leftover) && test::writeFile(users));
        const QString savedChain = m_files.dir.filePath(QStringLiteral("MSFT kept.opt"));
        const QString savedLibrary = m_files.dir.filePath(QStringLiteral("kept.stg"));
        {
            ScriptedDialogs dialogs;
            // Throw away, answered No, leaves the file; then both opened.
            dialogs.messageAnswers = {Msg::No};
            dialogs.keptWorkChoices = {{0, KeptChoice::ThrowAway}, {0, KeptChoice::Open}, {1, KeptChoice::Open}};
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            frmStrategies* w = run.window();
            QCOMPARE(dialogs.keptWorkLists.size(), 1);
            const QList<KeptWorkEntry>& list = dialogs.keptWorkLists.first();
            QCOMPARE(listed(dialogs), (QStringList{kept.strategies, kept.quotes}));
            QVERIFY(list.at(0).title.startsWith(QLatin1String("Changed strategies of ")
                                                + QFileInfo(m_files.stg).fileName() + QLatin1String(", kept on ")));
            QVERIFY(list.at(1).title.startsWith(QLatin1String("Downloaded quotes of MSFT, kept on ")));
            QCOMPARE(dialogs.keptWorkDone, (QList<bool>{false, true, true}));
            QCOMPARE(dialogs.messages.first().style, Msg::YesNo | Msg::Exclamation | Msg::DefaultButton2);
            QVERIFY(!QFileInfo::exists(leftover));
            QVERIFY(QFileInfo::exists(users));

            // The strategies as the library's, not saved; the user's file
            // stays the one the next start opens.
            QCOMPARE(w->session().library()->Item(w->session().library()->Count())->Caption(), QStringLiteral("Kept group"));
            QVERIFY(w->session().strategiesChanged());
            QCOMPARE(test::storedText(QStringLiteral("StrategyTypesFile")), QFileInfo(m_files.stg).absoluteFilePath());
            // The quotes as the chain, not saved.
            QCOMPARE(w->session().dataFile(), kept.quotes);
            QVERIFY(w->session().dataNotSaved());
            QCOMPARE(ui::lblTickerStatus(w)->text(), QStringLiteral(" Loaded from ") + kept.quotes);
            // A later start in the meantime does not name what this one holds.
            QVERIFY(keptFiles().isEmpty());
            // A file that cannot be read, loaded in its place, changes nothing:
            // the chain is still the kept one, never the one later starts open.
            const QString junk = m_files.dir.filePath(QStringLiteral("junk.opt"));
            QVERIFY(test::writeFile(junk));
            dialogs.messageAnswers = {Msg::Yes};
            dialogs.fileAnswers = {ScriptedDialogs::chosen({junk})};
            QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Load options from file")));
            QCOMPARE(w->session().dataFile(), kept.quotes);
            QCOMPARE(w->session().ownDataFile(), m_files.opt);

            // Saved under the user's names: the kept files go.
            dialogs.fileAnswers = {ScriptedDialogs::chosen({savedChain}), ScriptedDialogs::chosen({savedLibrary})};
            QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save options to file")));
            QVERIFY(!QFileInfo::exists(kept.quotes));
            QVERIFY(test::clickToolbarButton(w, QStringLiteral("savestrategies")));
            QVERIFY(!QFileInfo::exists(kept.strategies));
            QVERIFY(run.close());
        }
        // The next start names nothing and opens the user's files.
        QCOMPARE(test::storedText(QStringLiteral("LastFile")), savedChain);
        QCOMPARE(test::storedText(QStringLiteral("StrategyTypesFile")), savedLibrary);
        ScriptedDialogs dialogs;
        test::MainWindowRun run;
        QVERIFY(dialogs.keptWorkLists.isEmpty());
        QCOMPARE(run->session().dataFile(), savedChain);
    }

    // Saved onto the very path the list shows (the save dialog's question to
    // replace it answered Yes): the files are the user's, whole, and what
    // later starts open.
    void aSaveOntoTheKeptFileItselfMakesItTheUsersFile()
    {
        const KeptPaths kept = keep();
        {
            ScriptedDialogs dialogs;
            dialogs.keptWorkChoices = {{0, KeptChoice::Open}, {1, KeptChoice::Open}};
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            frmStrategies* w = run.window();
            dialogs.fileAnswers = {ScriptedDialogs::chosen({kept.strategies}), ScriptedDialogs::chosen({kept.quotes})};
            QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save strategies")));
            QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save options to file")));
            QVERIFY(!w->session().strategiesChanged() && !w->session().dataNotSaved());
            QVERIFY(dialogs.messages.isEmpty());
            QVERIFY(run.close());
            QVERIFY(dialogs.messages.isEmpty()); // Exit asks nothing
        }
        const auto saved = readStrategiesFile(kept.strategies);
        QCOMPARE(saved->Item(saved->Count())->Caption(), QStringLiteral("Kept group"));
        QCOMPARE(test::bytesOf(kept.quotes), marketdata::readOptionChainFile(m_files.opt).fileBytes());
        QVERIFY(!hasRecord(kept.strategies) && !hasRecord(kept.quotes));
        ScriptedDialogs dialogs;
        test::MainWindowRun run;
        QVERIFY(dialogs.keptWorkLists.isEmpty() && dialogs.messages.isEmpty());
        QCOMPARE(run->session().libraryFile(), kept.strategies);
        QCOMPARE(run->session().dataFile(), kept.quotes);
    }

    // Work dropped unsaved leaves its kept file, named at the next start: an
    // open kept file replaced by another (Load anyway), one loaded by its path
    // after Later and left at Exit anyway; and one saved where the disk could
    // not confirm the save (a save, but the kept file stays until one is
    // confirmed). One that another program holds is not thrown away.
    void droppedKeptWorkStaysAndIsNamedAgain()
    {
        const KeptPaths first = keep(QStringLiteral("First"), QDateTime::currentDateTime().addSecs(-60));
        const KeptPaths second = keep(QStringLiteral("Second"));
        QVERIFY(QFile::remove(first.quotes) && QFile::remove(second.quotes));
        {
            ScriptedDialogs dialogs;
            dialogs.messageAnswers = {Msg::Yes, Msg::Yes};
            dialogs.keptWorkChoices = {{0, KeptChoice::Open}, {1, KeptChoice::Open}};
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            QCOMPARE(listed(dialogs), (QStringList{first.strategies, second.strategies}));
            QCOMPARE(dialogs.keptWorkDone, (QList<bool>{true, true}));
            QCOMPARE(dialogs.messages.first().text, QStringLiteral("Strategies are not saved.\r\nLoad anyway?"));
            QVERIFY(QFileInfo::exists(first.strategies));
            QVERIFY(run.close());
            QCOMPARE(dialogs.messages.last().text, QStringLiteral("Strategies are not saved.\r\nExit anyway?"));
        }
        {
            ScriptedDialogs dialogs;
            dialogs.keptWorkChoices = {{0, KeptChoice::Later}, {1, KeptChoice::Later}};
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            QCOMPARE(listed(dialogs), (QStringList{first.strategies, second.strategies}));
            dialogs.fileAnswers = {ScriptedDialogs::chosen({first.strategies})};
            QVERIFY(test::chooseFromMenuBar(run.window(), QStringLiteral("&File"), QStringLiteral("Load strategies")));
            QVERIFY(run->session().strategiesChanged());
            dialogs.messageAnswers = {Msg::Yes};
            QVERIFY(run.close());
        }
        ScriptedDialogs dialogs;
        // Thrown away while another program has opened it: it stays, and the
        // user is told why.
        KeptWork other;
        dialogs.onMessage = [&] { other.readFrom(KeptFile::Strategies, first.strategies); };
        dialogs.messageAnswers = {Msg::Yes, Msg::Ok};
        dialogs.keptWorkChoices = {{0, KeptChoice::ThrowAway}, {1, KeptChoice::Open}};
        test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
        QCOMPARE(listed(dialogs), (QStringList{first.strategies, second.strategies}));
        QCOMPARE(dialogs.keptWorkDone, (QList<bool>{false, true}));
        QVERIFY(dialogs.messages.last().text.contains(QLatin1String("is open in another Tarnwell")));
        QVERIFY(QFileInfo::exists(first.strategies) && hasRecord(first.strategies));
        {
            test::FileSystemCalls calls;
            calls.fail(test::FsCall::SyncFolder, EIO, m_files.dir.path());
            dialogs.fileAnswers = {ScriptedDialogs::chosen({m_files.dir.filePath(QStringLiteral("unconfirmed.stg"))})};
            QVERIFY(test::chooseFromMenuBar(run.window(), QStringLiteral("&File"), QStringLiteral("Save strategies")));
        }
        QVERIFY(dialogs.messages.last().text.contains(QLatin1String("could not confirm")));
        QVERIFY(!run->session().strategiesChanged());
        QVERIFY(hasRecord(second.strategies));
    }
};

TW_QTEST_MAIN(KeptWorkTest)
#include "KeptWorkTest.moc"
