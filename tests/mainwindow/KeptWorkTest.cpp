// The way back to work an end by the system kept: the start lists every kept
// file that is not dealt with, and its choices open a file at once (the
// strategies as the library's unsaved strategies, the quotes as the chain),
// leave it for the next start, or throw it away after a question. Kept work
// saved under the user's name, or dropped at Exit, goes; a kept chain is
// never the chain later starts open. The start sweeps only the program's own
// folders.
#include "MainWindowFixtures.h"
#include "app/Dialogs.h"
#include "app/Tools.h"
#include "mainwindow/frmStrategies.h"
#include "model/StrategiesFile.h"
#include "model/StrategyTemplates.h"
#include "platform/RegistryStore.h"
#include "support/MainWindowControls.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "workspace/AnalysisSession.h"
#include "workspace/StrategiesRecovery.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace tw;
using test::ScriptedDialogs;

namespace {

using Made = ScriptedDialogs::KeptChoiceMade;

} // namespace

class KeptWorkTest : public QObject {
    Q_OBJECT

    test::SampleFiles m_files;
    QTemporaryDir m_home;
    QByteArray m_oldHome;

    // Strategies (the sample library with a group more) and the quotes of
    // the sample chain, kept as an end by the system keeps them.
    KeptWork keep()
    {
        auto edited = readStrategiesFile(m_files.stg);
        edited->Add(QStringLiteral("Kept group"), QString());
        const marketdata::QuoteLines quotes = marketdata::readOptionChainFile(m_files.opt);
        return keepUnsavedWork({edited.get(), &quotes, QStringLiteral("MSFT")}, m_files.stg);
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
        const KeptWork kept = keep();
        // What killed programs left in the program's own folder goes at the
        // start; a file of the user's named alike, in the home folder, stays.
        const QString leftover = recoveryFolder() + QStringLiteral("/.tarnwell-save-AbC123");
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
            QCOMPARE(list.size(), 2);
            QCOMPARE(list.at(0).path, kept.strategies);
            QVERIFY(list.at(0).title.startsWith(QLatin1String("Changed strategies, kept on ")));
            QCOMPARE(list.at(1).path, kept.quotes);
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

    void laterNamesItAgainThrowAwayAndExitWithoutSavingDropIt()
    {
        const KeptWork kept = keep();
        {
            ScriptedDialogs dialogs;
            dialogs.messageAnswers = {Msg::Yes};
            dialogs.keptWorkChoices = {{0, KeptChoice::Later}, {1, KeptChoice::ThrowAway}};
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            QCOMPARE(dialogs.keptWorkDone, (QList<bool>{true, true}));
            QVERIFY(dialogs.messages.first().text.contains(kept.quotes));
            QVERIFY(!QFileInfo::exists(kept.quotes));
            QVERIFY(!run->session().strategiesChanged());
            QVERIFY(run.close());
        }
        // Named again; opened, then left at Exit without saving: gone, and the
        // chain of the next start is still the user's.
        ScriptedDialogs dialogs;
        dialogs.keptWorkChoices = {{0, KeptChoice::Open}};
        dialogs.messageAnswers = {Msg::Yes};
        {
            test::MainWindowRun run({"-S", m_files.stg, "-O", m_files.opt});
            QCOMPARE(dialogs.keptWorkLists.value(0).size(), 1);
            QVERIFY(run->session().strategiesChanged());
            QVERIFY(run.close());
        }
        QCOMPARE(dialogs.messages.last().text, QStringLiteral("Strategies are not saved.\r\nExit anyway?"));
        QVERIFY(!QFileInfo::exists(kept.strategies));
        QVERIFY(keptFiles().isEmpty());
        QCOMPARE(test::storedText(QStringLiteral("LastFile")), QFileInfo(m_files.opt).absoluteFilePath());
    }
};

TW_QTEST_MAIN(KeptWorkTest)
#include "KeptWorkTest.moc"
