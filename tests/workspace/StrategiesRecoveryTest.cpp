// The work kept when the system ends the program: the files' names, the
// folders they fall back to, the records that make them kept work (not their
// names), what a start names, holds, sweeps and adopts from an earlier
// version, and what is said when no folder takes them.
#include "app/CErrorHandler.h"
#include "app/Tools.h"
#include "marketdata/QuoteTable.h"
#include "model/StrategiesFile.h"
#include "model/StrategyTemplates.h"
#include "support/FileSystemCalls.h"
#include "support/TestEnvironment.h"
#include "workspace/StrategiesRecovery.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tw;
using test::writeFile;

namespace {

std::shared_ptr<StrategyTypeCollection> library()
{
    auto types = std::make_shared<StrategyTypeCollection>();
    auto g = types->Add(QStringLiteral("Kept"), QStringLiteral("{\\rtf1 Kept}"));
    auto st = g->Strategies()->Add(QStringLiteral("Edited"), QStringLiteral("{\\rtf1 Edited}"));
    st->Params()->Add(LegKind::Call, LegPosition::Long, 3, 1, 1);
    return types;
}

// A plain file where a folder belongs: no folder can be made there, not even
// by root.
bool block(const QString& folder)
{
    QDir(folder).removeRecursively();
    QFile f(folder);
    return f.open(QIODevice::WriteOnly);
}

// Texts as GoogleTest shows them.
std::vector<std::string> text(const QStringList& list)
{
    std::vector<std::string> t;
    for (const QString& s : list)
        t.push_back(s.toStdString());
    return t;
}

std::vector<std::string> paths(const QList<KeptFile>& files)
{
    QStringList p;
    for (const KeptFile& f : files)
        p.append(f.path);
    return text(p);
}

// Points the home folder at a folder of the test's own, and clears every
// folder kept work may go to.
class Recovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("HOME");
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        m_folders = recoveryFolders();
        TearDown();
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        test::environment().clearSettings();
        for (const QString& folder : ownKeptFolders()) {
            QFile::remove(folder);
            QDir(folder).removeRecursively();
        }
        QDir temp(QDir::tempPath());
        for (const QString& name : temp.entryList({QStringLiteral("Unsaved *")}, QDir::Files))
            temp.remove(name);
        keptSyncHookForTests = nullptr;
    }
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QStringList m_folders;
    // Changed strategies and downloaded quotes to keep.
    const std::shared_ptr<StrategyTypeCollection> m_types = library();
    const marketdata::QuoteLines m_quotes{QStringLiteral("BRK/B (BERKSHIRE),1,2"), QStringLiteral("Jan 27 2004,Bid,1")};
    const UnsavedWork m_work{m_types.get(), &m_quotes, QStringLiteral("BRK/B")};
    const QDateTime m_when{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

// The names of the kept files at the first sync, and how many syncs there
// were; the sync of the first kept file in the settings' folder fails.
QStringList g_namedAtFirstSync;
int g_syncs = 0;
QString g_failingFolder;
int recordSync(const QString& path)
{
    if (++g_syncs == 1) {
        for (const QString& folder : recoveryFolders())
            g_namedAtFirstSync += QDir(folder).entryList({QStringLiteral("Unsaved *")}, QDir::Files);
    }
    // The strategies' syncs keep failing in that folder: the writer moves
    // on after the first (the folder takes them after many, should it not).
    return QFileInfo(path).path() == g_failingFolder && path.endsWith(QLatin1String(".stg")) && g_syncs < 50 ? EIO : 0;
}

} // namespace

TEST_F(Recovery, TheFilesAreNamedByDateAndTimeNeverWriteOverAnotherAndAreKnownByTheirRecords)
{
    const QString root = test::environment().root();
    const QString privateTemp = root + "/tmp/tarnwell-" + QString::number(::geteuid());
    EXPECT_EQ(m_folders, (QStringList{root + "/xdg_config_home/tarnwell", root + "/xdg_data_home/tarnwell",
                                      root + "/xdg_state_home/tarnwell", m_home.path(), privateTemp, root + "/tmp"}));
    EXPECT_EQ(keptRecordFolders().constFirst(), m_folders.first() + "/kept");
    // The folder of a library not the user's own (as the shipped one beside
    // an installed program) is never tried.
    QTemporaryDir others;
    const QString othersFolder = ::geteuid() == 0 ? others.path() : QStringLiteral("/");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(others.path()).constData(), 65534, 65534), 0);
    }
    EXPECT_EQ(recoveryFolders(othersFolder + QStringLiteral("/mine.stg")), m_folders);

    const UnsavedWork strategies{m_types.get(), nullptr, {}};
    const QString first = writeRecoveryFiles(strategies, {m_folders.first()}, nullptr, m_when).strategies;
    const QString second = writeRecoveryFiles(strategies, {m_folders.first()}, nullptr, m_when).strategies;
    EXPECT_EQ(first, m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07.stg");
    EXPECT_EQ(second, m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07 (2).stg");
    EXPECT_EQ(readStrategiesFile(second)->Item(1)->Strategies()->Item(1)->Caption(), QStringLiteral("Edited"));

    // The quotes beside them, as Save options writes them, the ticker made
    // fit for a file name; every file and record named before the first
    // sync, and a file whose sync fails goes to the next folder.
    g_failingFolder = m_folders.first();
    keptSyncHookForTests = recordSync;
    const KeptWork both = writeRecoveryFiles(m_work, m_folders, nullptr, m_when);
    g_namedAtFirstSync.sort();
    EXPECT_EQ(text(g_namedAtFirstSync), text({"Unsaved quotes 2026-03-04 05-06-07 BRK_B.opt",
                                              "Unsaved strategies 2026-03-04 05-06-07 (2).stg",
                                              "Unsaved strategies 2026-03-04 05-06-07 (3).stg",
                                              "Unsaved strategies 2026-03-04 05-06-07.stg"}));
    EXPECT_EQ(g_syncs, 3);
    EXPECT_EQ(both.strategies, m_folders.at(1) + "/Unsaved strategies 2026-03-04 05-06-07.stg");
    EXPECT_EQ(both.quotes, m_folders.first() + "/Unsaved quotes 2026-03-04 05-06-07 BRK_B.opt");
    EXPECT_FALSE(QFileInfo::exists(m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07 (3).stg"));
    EXPECT_EQ(test::bytesOf(both.quotes), m_quotes.fileBytes());

    // Kept work by its record, not by its name: a file of the user's so named
    // is not, nor a kept file whose bytes the user has changed since.
    KeptFile quotes;
    ASSERT_TRUE(isKeptFile(both.quotes, &quotes));
    EXPECT_EQ(quotes.kind, KeptFile::Quotes);
    EXPECT_EQ(quotes.ticker, QStringLiteral("BRK/B"));
    EXPECT_EQ(keptFileTitle(quotes).left(32), QStringLiteral("Downloaded quotes of BRK/B, kept"));
    const QString mine = m_home.filePath(QStringLiteral("Unsaved strategies mine.stg"));
    ASSERT_TRUE(QFile::copy(first, mine));
    EXPECT_FALSE(isKeptFile(mine));
    ASSERT_TRUE(writeFile(second, strategiesToBytes(StrategyTypeCollection())));
    EXPECT_FALSE(isKeptFile(second));
    EXPECT_EQ(paths(keptFiles()), text({first, both.strategies, both.quotes}));
}

TEST_F(Recovery, AFolderThatCannotTakeItPassesToTheNextAndTheStartFindsItThereWhateverItsLibrary)
{
    // Each of the user's folders in turn turned unwritable: the next one
    // takes the files; with the whole home gone, the library's folder, then
    // the program's own folder in the temporary folder.
    QTemporaryDir libraryFolder, logs;
    const QString libraryFile = libraryFolder.filePath(QStringLiteral("mine.stg"));
    const QString oldLog = errorHandler().ErrorLogFile();
    errorHandler().setErrorLogFile(logs.filePath(QStringLiteral("Error Log.txt")));
    const auto restoreLog = qScopeGuard([&oldLog] { errorHandler().setErrorLogFile(oldLog); });
    ASSERT_TRUE(test::environment().blockSettings());
    const QString homeFile = m_home.filePath(QStringLiteral("not a folder"));
    const QString privateTemp = m_folders.at(4);
    const QStringList expected = QStringList(m_folders.mid(1, 3)) << libraryFolder.path() << privateTemp;
    QStringList kept;
    for (const QString& folder : expected) {
        const KeptWork work = keepUnsavedWork(m_work, folder == privateTemp ? QString() : libraryFile);
        EXPECT_EQ(QFileInfo(work.strategies).path(), folder);
        EXPECT_EQ(readStrategiesFile(work.strategies)->Count(), 1);
        EXPECT_EQ(QFileInfo(work.quotes).path(), folder);
        kept << work.strategies << work.quotes;
        if (folder == m_home.path()) {
            ASSERT_TRUE(block(homeFile));
            qputenv("HOME", homeFile.toLocal8Bit());
        } else if (folder != libraryFolder.path() && folder != privateTemp) {
            ASSERT_TRUE(block(folder));
        }
    }
    // The user's only: the folder and what is in it.
    EXPECT_EQ(QFileInfo(privateTemp).permissions() & 0x0077, QFileDevice::Permissions());
    // Every file named at a start, on any library: the records tell where.
    // (those of the data and state folders went with the folders).
    EXPECT_EQ(paths(keptFiles()), text(kept.mid(4)));

    // Another user's folder where the program's own belongs: the temporary
    // folder itself, the files for the user's eyes only.
    ASSERT_TRUE(QDir(privateTemp).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(privateTemp));
    ASSERT_EQ(::chmod(QFile::encodeName(privateTemp).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QDir::tempPath()).constData(), 01777), 0);
    const KeptWork shared = keepUnsavedWork(m_work, QString());
    EXPECT_EQ(QFileInfo(shared.quotes).path(), QDir::tempPath());
    EXPECT_FALSE(QFileInfo(shared.quotes).permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(::chmod(QFile::encodeName(QDir::tempPath()).constData(), 0755), 0);

    // No folder at all: each named with its cause, on stderr and in the log.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QString tempFile = m_home.filePath(QStringLiteral("no temporary folder"));
    ASSERT_TRUE(block(tempFile));
    qputenv("TMPDIR", tempFile.toLocal8Bit());
    testing::internal::CaptureStderr();
    const KeptWork none = keepUnsavedWork(m_work, QString());
    EXPECT_TRUE(none.strategies.isEmpty() && none.quotes.isEmpty());
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    qputenv("TMPDIR", oldTemp);
    for (const QString& text : {said, QString::fromUtf8(test::bytesOf(logs.filePath(QStringLiteral("Error Log.txt"))))}) {
        EXPECT_TRUE(text.contains(QStringLiteral("could not keep the changed strategies and the downloaded quotes")))
            << qPrintable(text);
        EXPECT_TRUE(text.contains(m_folders.at(1) + QStringLiteral(": the folder cannot be made"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(homeFile + QStringLiteral(": the folder cannot be made"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(tempFile + QStringLiteral(": the folder cannot be made"))) << qPrintable(text);
    }
}

TEST_F(Recovery, AKeptFileIsNamedAtEveryStartUntilItIsThrownAwayOrOpenedAndDealtWith)
{
    const KeptWork kept = writeRecoveryFiles(m_work, m_folders, nullptr, m_when);
    const QList<KeptFile> files = keptFiles();
    ASSERT_EQ(paths(files), text({kept.strategies, kept.quotes}));
    EXPECT_EQ(paths(keptFiles()), paths(files)); // Later: named again

    // Opened in a program: not named while it holds it, nor dealt with by
    // another; named again once it let it go without dealing with it.
    {
        KeptHold open;
        ASSERT_TRUE(open.take(files.at(0)));
        EXPECT_EQ(paths(keptFiles()), text({kept.quotes}));
        KeptHold other;
        EXPECT_FALSE(other.take(files.at(0)));
        other.dispose();
        EXPECT_TRUE(isKeptFile(kept.strategies));
    }
    EXPECT_EQ(paths(keptFiles()), paths(files));

    // Opened again, it stays held; saved or dropped (replaced by other
    // work), the file and its record go.
    KeptHold open;
    ASSERT_TRUE(open.take(files.at(0)));
    open.replaceWith(&files.at(0));
    EXPECT_TRUE(QFileInfo::exists(kept.strategies));
    EXPECT_EQ(paths(keptFiles()), text({kept.quotes}));
    open.replaceWith(nullptr);
    EXPECT_FALSE(QFileInfo::exists(kept.strategies));
    EXPECT_FALSE(QFileInfo::exists(files.at(0).record));
    // Thrown away: the same.
    EXPECT_TRUE(throwAwayKept(files.at(1)));
    EXPECT_FALSE(QFileInfo::exists(kept.quotes));
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_TRUE(throwAwayQuestion(files.at(1)).contains(QDir::toNativeSeparators(kept.quotes)));
}

// A start sweeps only the program's own folders, and only what it made there:
// records of files gone, names an end cut short, partial copies of saves. An
// earlier version's files (no records) get records once, an empty one whose
// strategies are whole in a save's copy beside it taking that copy's bytes.
TEST_F(Recovery, AStartSweepsOnlyWhatTheProgramMadeInItsOwnFoldersAndAdoptsAnEarlierVersionsFilesOnce)
{
    const QByteArray whole = strategiesToBytes(*library());
    const QString config = m_folders.at(0), state = m_folders.at(2);
    for (const QString& folder : {config, m_folders.at(1), state, m_home.path(), QDir::tempPath()}) {
        for (const char* name : {"Unsaved strategies 2026-05-01 10-00-00.stg", "Unsaved quotes 2026-05-01 10-00-00 ZYX.opt",
                                 ".tarnwell-save-AbC123"})
            ASSERT_TRUE(writeFile(folder + u'/' + QLatin1String(name), {}));
    }
    ASSERT_TRUE(writeFile(state + "/.tarnwell-save-AbC123", whole));
    const QString earlier = config + "/Unsaved quotes 2026-04-01 10-00-00 BRK_B.opt";
    const QString named = m_home.filePath(QStringLiteral("Unsaved strategies 2026-04-01 10-00-00.stg"));
    ASSERT_TRUE(writeFile(earlier, m_quotes.fileBytes()) && writeFile(named, whole));
    // A record whose file is gone, and one an end cut short in its file.
    const KeptWork cut = writeRecoveryFiles(m_work, {config}, nullptr, m_when, {state + "/kept"});
    ASSERT_TRUE(QFile::remove(cut.quotes) && writeFile(cut.strategies, {}));

    {
        // The copy that cannot take the name: both it and the empty file
        // stay for a later start.
        test::FileSystemCalls calls;
        calls.fail(test::FsCall::Rename, EIO);
        sweepRecoveryFolders({named});
        EXPECT_EQ(test::bytesOf(state + "/.tarnwell-save-AbC123"), whole);
        EXPECT_TRUE(QFileInfo::exists(state + "/Unsaved strategies 2026-05-01 10-00-00.stg"));
    }
    sweepRecoveryFolders({named});
    EXPECT_EQ(text(QDir(config).entryList(QDir::Files | QDir::Hidden)), text({QFileInfo(earlier).fileName()}));
    EXPECT_EQ(text(QDir(m_folders.at(1)).entryList(QDir::Files | QDir::Hidden)), text({}));
    EXPECT_EQ(text(QDir(state).entryList(QDir::Files | QDir::Hidden)), text({"Unsaved strategies 2026-05-01 10-00-00.stg"}));
    EXPECT_EQ(test::bytesOf(state + "/Unsaved strategies 2026-05-01 10-00-00.stg"), whole);
    // Outside its own folders, nothing goes: the user's own files stay.
    for (const QString& folder : {m_home.path(), QDir::tempPath()})
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), folder == m_home.path() ? 4 : 3) << qPrintable(folder);
    const QList<KeptFile> adopted = keptFiles();
    auto adoptedPaths = paths(adopted);
    std::sort(adoptedPaths.begin(), adoptedPaths.end());
    EXPECT_EQ(adoptedPaths, text({named, earlier, state + "/Unsaved strategies 2026-05-01 10-00-00.stg"}));
    for (const KeptFile& file : adopted)
        EXPECT_EQ(file.ticker.toStdString(), file.kind == KeptFile::Quotes ? "BRK_B" : "");

    // Once only: what the user names so later is the user's own.
    const QString later = config + "/Unsaved strategies 2026-06-01 10-00-00.stg";
    ASSERT_TRUE(writeFile(later, whole));
    sweepRecoveryFolders({});
    EXPECT_EQ(keptFiles().size(), 3);
}
