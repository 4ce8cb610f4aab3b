// The work kept when the system ends the program: the files' names, the
// folders they fall back to, the records that make them kept work (not their
// names) and where those last, what a start names, holds, sweeps and adopts
// from an earlier version, and when a kept file is deleted: only as the user
// asks, only while it holds its recorded bytes where the program keeps work.
#include "app/CErrorHandler.h"
#include "app/Tools.h"
#include "marketdata/QuoteTable.h"
#include "model/StrategiesFile.h"
#include "model/StrategyTemplates.h"
#include "support/FileSystemCalls.h"
#include "support/TestEnvironment.h"
#include "workspace/KeptWork.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tw;
using test::FsCall;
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
class Kept : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("HOME");
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        m_folders = keptFolders();
        TearDown();
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        test::environment().clearSettings();
        QDir temp(QDir::tempPath());
        const QStringList folders = ownKeptFolders() << temp.filePath("tarnwell-" + QString::number(::geteuid()));
        for (const QString& folder : folders) {
            QFile::remove(folder);
            QDir(folder).removeRecursively();
        }
        for (const QString& name : temp.entryList({QStringLiteral("*Unsaved *")}, QDir::Files | QDir::Hidden))
            temp.remove(name);
    }
    // Outside the temporary folder, as a home is.
    QTemporaryDir m_home{test::environment().root() + "/home-XXXXXX"};
    QByteArray m_oldHome;
    QStringList m_folders;
    // Changed strategies and downloaded quotes to keep.
    const std::shared_ptr<StrategyTypeCollection> m_types = library();
    const marketdata::QuoteLines m_quotes{QStringLiteral("BRK/B (BERKSHIRE),1,2"), QStringLiteral("Jan 27 2004,Bid,1")};
    const UnsavedWork m_work{m_types.get(), QString(), &m_quotes, QStringLiteral("BRK/B")};
    const QDateTime m_when{QDate(2026, 3, 4), QTime(5, 6, 7)};
};

qsizetype indexOfCall(const QList<test::FsCallSeen>& seen, FsCall call, const QString& path)
{
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (seen.at(i).call == call && seen.at(i).path == path)
            return i;
    }
    return -1;
}

} // namespace

TEST_F(Kept, TheFilesAreNamedByDateAndTimeNeverWriteOverAnotherAndAreKnownByTheirRecords)
{
    const QString root = test::environment().root();
    const QString privateTemp = root + "/tmp/tarnwell-" + QString::number(::geteuid());
    EXPECT_EQ(m_folders, (QStringList{root + "/xdg_config_home/tarnwell", root + "/xdg_data_home/tarnwell",
                                      root + "/xdg_state_home/tarnwell", m_home.path(), privateTemp, root + "/tmp"}));
    // The folder of a library not the user's own (as the shipped one beside
    // an installed program) is never tried.
    QTemporaryDir others;
    const QString othersFolder = ::geteuid() == 0 ? others.path() : QStringLiteral("/");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(others.path()).constData(), 65534, 65534), 0);
    }
    EXPECT_EQ(keptFolders(othersFolder + QStringLiteral("/mine.stg")), m_folders);

    const UnsavedWork strategies{m_types.get(), QStringLiteral("/home/me/mine.stg"), nullptr, {}};
    const QString first = writeKeptFiles(strategies, {m_folders.first()}, nullptr, m_when).strategies;
    const QString second = writeKeptFiles(strategies, {m_folders.first()}, nullptr, m_when).strategies;
    EXPECT_EQ(first, m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07.stg");
    EXPECT_EQ(second, m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07 (2).stg");
    EXPECT_EQ(readStrategiesFile(second)->Item(1)->Strategies()->Item(1)->Caption(), QStringLiteral("Edited"));

    // The quotes beside them, as Save options writes them, the ticker made
    // fit for a file name. Each record has its name before its file, and
    // every file and record before the first sync; a file whose sync fails
    // goes to the next folder.
    KeptPaths both;
    QList<test::FsCallSeen> seen;
    {
        test::FileSystemCalls calls;
        calls.fail(FsCall::SyncFile, EIO, "xdg_config_home/tarnwell/Unsaved strategies 2026-03-04 05-06-07 (3).stg");
        both = writeKeptFiles(m_work, m_folders, nullptr, m_when);
        seen = calls.seen();
    }
    EXPECT_EQ(both.strategies, m_folders.at(1) + "/Unsaved strategies 2026-03-04 05-06-07.stg");
    EXPECT_EQ(both.quotes, m_folders.first() + "/Unsaved quotes 2026-03-04 05-06-07 BRK_B.opt");
    EXPECT_FALSE(QFileInfo::exists(m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07 (3).stg"));
    EXPECT_EQ(test::bytesOf(both.quotes), m_quotes.fileBytes());
    const QString failed = m_folders.first() + "/Unsaved strategies 2026-03-04 05-06-07 (3).stg";
    const QString records = keptRecordFolders().constFirst();
    const auto firstSync = std::find_if(seen.begin(), seen.end(), [](const auto& c) { return c.call == FsCall::SyncFile; });
    for (const QString& file : {failed, both.quotes}) {
        const qsizetype named = indexOfCall(seen, FsCall::Link, file);
        const qsizetype recorded = indexOfCall(seen, FsCall::Link, records + '/' + QFileInfo(file).fileName() + ".kept");
        EXPECT_TRUE(recorded >= 0 && recorded < named && named < firstSync - seen.begin()) << qPrintable(file);
    }

    // Kept work by its record, not by its name: a file of the user's so named
    // is not, nor a kept file whose bytes the user has changed since (the
    // same size, other bytes).
    KeptFile quotes;
    ASSERT_TRUE(findKeptFile(both.quotes, &quotes));
    EXPECT_EQ(quotes.kind, KeptFile::Quotes);
    EXPECT_EQ(quotes.ticker, QStringLiteral("BRK/B"));
    EXPECT_EQ(keptFileTitle(quotes).left(32), QStringLiteral("Downloaded quotes of BRK/B, kept"));
    KeptFile firstKept;
    ASSERT_TRUE(findKeptFile(first, &firstKept));
    EXPECT_TRUE(keptFileTitle(firstKept).startsWith(QLatin1String("Changed strategies of mine.stg, kept on 2026-03-04")));
    const QString mine = m_home.filePath(QStringLiteral("Unsaved strategies mine.stg"));
    ASSERT_TRUE(QFile::copy(first, mine));
    EXPECT_FALSE(findKeptFile(mine));
    QByteArray changed = test::bytesOf(second);
    changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 1);
    ASSERT_TRUE(writeFile(second, changed));
    EXPECT_FALSE(findKeptFile(second));
    // A file recorded twice, under two spellings of its path, is named once.
    const QString spelled = QDir::cleanPath(m_folders.first() + "/..") + "/./tarnwell/" + QFileInfo(both.quotes).fileName();
    ASSERT_TRUE(writeFile(quotes.record + ".kept", test::bytesOf(quotes.record).replace(both.quotes.toUtf8(), spelled.toUtf8())));
    EXPECT_EQ(paths(keptFiles()), text({first, both.strategies, both.quotes}));
    // No record can be made anywhere: the file goes where a reboot takes it
    // anyway, never where it would last unnamed.
    {
        test::FileSystemCalls calls;
        calls.fail(FsCall::Link, ENOSPC, ".kept");
        const KeptPaths unrecorded = writeKeptFiles({m_types.get(), {}, nullptr, {}}, m_folders, nullptr, m_when);
        EXPECT_EQ(QFileInfo(unrecorded.strategies).path(), m_folders.at(4));
        EXPECT_EQ(unrecorded.unrecorded, QStringList{unrecorded.strategies});
    }
    // The text over the list speaks of what it lists.
    EXPECT_TRUE(keptWorkText({quotes}).contains(QLatin1String("your option files are not changed")));
    EXPECT_TRUE(keptWorkText({firstKept}).contains(QLatin1String("your strategies file is not changed")));
}

TEST_F(Kept, AFolderThatCannotTakeItPassesToTheNextAndItsRecordLastsWhereTheFileLasts)
{
    // Each of the user's folders in turn turned unwritable: the next one
    // takes the files; with the whole home gone, the library's folder, then
    // the program's own folder in the temporary folder.
    QTemporaryDir libraryFolder(test::environment().root() + "/library-XXXXXX"), logs;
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
        UnsavedWork unsaved = m_work;
        unsaved.library = folder == privateTemp ? QString() : libraryFile;
        const KeptPaths work = keepUnsavedWork(unsaved);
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
    // The library's files have their records beside them, where they last:
    // the temporary folder emptied (a reboot) and made by another user, a
    // start on that library names them (those of the data and state folders
    // went with the folders), and once the home is back, their records move
    // where any start finds them.
    const QStringList inLibrary = kept.mid(6, 2);
    for (const QString& file : inLibrary)
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).path() + "/." + QFileInfo(file).fileName() + ".kept"));
    EXPECT_EQ(paths(keptFiles()), text(kept.mid(4)));
    ASSERT_TRUE(QDir(privateTemp).removeRecursively() && QDir().mkdir(privateTemp));
    ASSERT_EQ(::chmod(QFile::encodeName(privateTemp).constData(), 0777), 0);
    EXPECT_EQ(paths(keptFiles({libraryFile})), text(inLibrary));
    EXPECT_TRUE(keptFiles().isEmpty());

    // The temporary folder itself where the program's own is another's: the
    // files for the user's eyes only, named by records beside them.
    ASSERT_EQ(::chmod(QFile::encodeName(QDir::tempPath()).constData(), 01777), 0);
    const KeptPaths shared = keepUnsavedWork(m_work);
    EXPECT_EQ(QFileInfo(shared.quotes).path(), QDir::tempPath());
    EXPECT_FALSE(QFileInfo(shared.quotes).permissions().testAnyFlags(QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(::chmod(QFile::encodeName(QDir::tempPath()).constData(), 0755), 0);
    EXPECT_EQ(keptFiles().size(), 2);

    // No folder at all: each named with its cause, on stderr and in the log.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const QString tempFile = m_home.filePath(QStringLiteral("no temporary folder"));
    ASSERT_TRUE(block(tempFile));
    qputenv("TMPDIR", tempFile.toLocal8Bit());
    testing::internal::CaptureStderr();
    const KeptPaths none = keepUnsavedWork(m_work);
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

    // The home back: a start on the library moves their records into it.
    qputenv("HOME", m_home.path().toLocal8Bit());
    test::environment().clearSettings();
    sweepKeptFolders({}, {libraryFile});
    EXPECT_EQ(paths(keptFiles()), text(kept.mid(4, 4) << shared.strategies << shared.quotes));
    // Each lies where kept work goes, the library's quotes too: the user may
    // throw each away.
    for (const KeptFile& file : keptFiles())
        EXPECT_TRUE(throwAwayKept(file)) << qPrintable(file.path);
}

TEST_F(Kept, AKeptFileGoesOnlyAsTheUserSaysAndOnlyWhileItIsWhatWasKept)
{
    const KeptPaths kept = writeKeptFiles(m_work, m_folders, nullptr, m_when);
    const QList<KeptFile> files = keptFiles();
    ASSERT_EQ(paths(files), text({kept.strategies, kept.quotes}));
    EXPECT_EQ(paths(keptFiles()), paths(files)); // Later: named again

    // Opened in a program: not named while it holds it, and not thrown away
    // by another; dropped unsaved (a load, a download, an exit), it stays
    // and is named again.
    {
        KeptWork open;
        open.opened(files.at(0));
        EXPECT_EQ(paths(keptFiles()), text({kept.quotes}));
        QString why;
        EXPECT_FALSE(throwAwayKept(files.at(0), &why));
        EXPECT_TRUE(why.contains(QLatin1String("is open in another Tarnwell"))) << qPrintable(why);
        KeptWork other;
        other.opened(files.at(0));
        other.savedTo(KeptFile::Strategies, m_home.filePath(QStringLiteral("elsewhere.stg")));
        EXPECT_TRUE(findKeptFile(kept.strategies));
        open.readFrom(KeptFile::Strategies, kept.strategies); // read again: still held
        EXPECT_EQ(paths(keptFiles()), text({kept.quotes}));
        open.dropped(KeptFile::Strategies);
        EXPECT_EQ(paths(keptFiles()), paths(files));
    }

    // Saved to a file of the user's: the kept file goes. Saved onto itself:
    // it is the user's file, no longer kept work.
    KeptWork open;
    EXPECT_TRUE(open.readFrom(KeptFile::Strategies, kept.strategies));
    open.savedTo(KeptFile::Strategies, m_home.filePath(QStringLiteral("mine.stg")));
    EXPECT_FALSE(QFileInfo::exists(kept.strategies) || QFileInfo::exists(files.at(0).record));
    EXPECT_FALSE(open.isOpen(KeptFile::Strategies));
    // (the same bytes written again, as a save of the same quotes writes).
    open.opened(files.at(1));
    open.savedTo(KeptFile::Quotes, kept.quotes);
    EXPECT_EQ(test::bytesOf(kept.quotes), m_quotes.fileBytes());
    EXPECT_FALSE(QFileInfo::exists(files.at(1).record));

    // Whatever a record says, a file that is not what was kept, or is not
    // where and as the program keeps work, is never deleted.
    const KeptPaths again = writeKeptFiles(m_work, m_folders, nullptr, m_when);
    const QList<KeptFile> second = keptFiles();
    ASSERT_EQ(second.size(), 2);
    QByteArray other = test::bytesOf(again.quotes);
    other[0] = 'X';
    ASSERT_TRUE(writeFile(again.quotes, other));
    QString why;
    EXPECT_FALSE(throwAwayKept(second.at(1), &why));
    EXPECT_TRUE(why.contains(QLatin1String("has changed since it was kept")));
    EXPECT_EQ(test::bytesOf(again.quotes), other);
    // A record of a file of the user's, with its very bytes: one named as a
    // kept file elsewhere, one where kept files lie under a name of its own.
    const QByteArray recorded = test::bytesOf(second.at(0).record);
    for (const QString& users : {m_home.filePath(QFileInfo(again.strategies).fileName().prepend("Documents/")),
                                 m_folders.first() + QStringLiteral("/notes.stg")}) {
        ASSERT_TRUE(writeFile(users, test::bytesOf(again.strategies)));
        ASSERT_TRUE(writeFile(second.at(0).record, QByteArray(recorded).replace(again.strategies.toUtf8(), users.toUtf8())));
        KeptFile forged;
        ASSERT_TRUE(findKeptFile(users, &forged));
        EXPECT_FALSE(throwAwayKept(forged, &why));
        EXPECT_TRUE(why.contains(QLatin1String("does not lie where Tarnwell keeps work")));
        open.opened(forged);
        open.savedTo(KeptFile::Strategies, m_home.filePath(QStringLiteral("mine.stg")));
        EXPECT_TRUE(QFileInfo::exists(users)) << qPrintable(users);
    }
}

// A start sweeps only the program's own folders, and only what it made there:
// records of files gone or changed, names an end cut short, partial copies of
// saves; never what an end still writes, a record of a disk that is not there
// now, or anything through another user's folder. An earlier version's files
// (no records) get records once, an empty one whose strategies are whole in a
// save's copy beside it taking that copy's bytes.
TEST_F(Kept, AStartSweepsOnlyWhatTheProgramMadeInItsOwnFoldersAndAdoptsAnEarlierVersionsFilesOnce)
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
    // A record whose file is gone, one an end cut short in its file, one
    // whose folder was removed, one on a disk not mounted now (its mount
    // point is empty), and one whose folder has a newline in its name.
    const KeptPaths cut = writeKeptFiles(m_work, {config}, nullptr, m_when, {state + "/kept"});
    ASSERT_TRUE(QFile::remove(cut.quotes) && writeFile(cut.strategies, {}));
    QTemporaryDir disks;
    ASSERT_TRUE(QDir().mkpath(disks.filePath("removed/x")) && QDir().mkpath(disks.filePath("stick")));
    const UnsavedWork strategies{m_types.get(), QString(), nullptr, {}};
    const auto keep = [&](const QString& folder) {
        return writeKeptFiles(strategies, {folder}, nullptr, m_when, {state + "/kept"}).strategies;
    };
    const QString removed = keep(disks.filePath("removed/x"));
    const QString absent = keep(disks.filePath("stick/kept"));
    const QString newline = keep(m_home.filePath("two\nlines"));
    ASSERT_TRUE(QDir(disks.filePath("removed")).removeRecursively() && QDir(disks.filePath("stick/kept")).removeRecursively());

    {
        // The copy that cannot take the name: both it and the empty file
        // stay for a later start.
        test::FileSystemCalls calls;
        calls.fail(FsCall::Rename, EIO);
        sweepKeptFolders({named});
        EXPECT_EQ(test::bytesOf(state + "/.tarnwell-save-AbC123"), whole);
        EXPECT_TRUE(QFileInfo::exists(state + "/Unsaved strategies 2026-05-01 10-00-00.stg"));
    }
    sweepKeptFolders({named});
    EXPECT_EQ(text(QDir(config).entryList(QDir::Files | QDir::Hidden)), text({QFileInfo(earlier).fileName()}));
    EXPECT_EQ(text(QDir(m_folders.at(1)).entryList(QDir::Files | QDir::Hidden)), text({}));
    EXPECT_EQ(text(QDir(state).entryList(QDir::Files | QDir::Hidden)), text({"Unsaved strategies 2026-05-01 10-00-00.stg"}));
    EXPECT_EQ(test::bytesOf(state + "/Unsaved strategies 2026-05-01 10-00-00.stg"), whole);
    // Outside its own folders, nothing goes: the user's own files stay.
    for (const QString& folder : {m_home.path(), QDir::tempPath()})
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), folder == m_home.path() ? 4 : 3) << qPrintable(folder);
    QStringList adopted;
    for (const KeptFile& file : keptFiles()) {
        adopted.append(file.path);
        EXPECT_EQ(file.ticker.toStdString(), file.kind == KeptFile::Quotes ? "BRK_B" : "");
    }
    adopted.sort();
    QStringList expected{named, earlier, newline, state + "/Unsaved strategies 2026-05-01 10-00-00.stg"};
    expected.sort();
    EXPECT_EQ(text(adopted), text(expected));
    // The removed folder's record went; the absent disk's stays.
    QByteArray recordsNow;
    for (const QFileInfo& record : QDir(state + "/kept").entryInfoList(QDir::Files))
        recordsNow += test::bytesOf(record.filePath());
    EXPECT_FALSE(recordsNow.contains(removed.toUtf8()));
    EXPECT_TRUE(recordsNow.contains(absent.toUtf8()));

    // Once only: what the user names so later is the user's own.
    const QString later = config + "/Unsaved strategies 2026-06-01 10-00-00.stg";
    ASSERT_TRUE(writeFile(later, whole));
    sweepKeptFolders({});
    EXPECT_EQ(keptFiles().size(), 4);

    // Another user's folder (here a link to the user's documents) where the
    // program's own belongs in the temporary folder is neither read nor swept.
    const QString documents = m_home.filePath(QStringLiteral("Documents"));
    const QString bait = documents + "/Unsaved quotes 2026-05-01 10-00-00 ZYX.opt";
    ASSERT_TRUE(writeFile(bait, {}) && writeFile(documents + "/kept/x.kept", "forged"));
    ASSERT_TRUE(QDir(m_folders.at(4)).removeRecursively() && QFile::link(documents, m_folders.at(4)));
    EXPECT_FALSE(ownKeptFolders().contains(m_folders.at(4)));
    sweepKeptFolders({});
    EXPECT_TRUE(QFileInfo::exists(bait));
}

// An end writing its files on a file system without unnamed files names each
// before its bytes are in; a start meanwhile leaves it to the end.
TEST_F(Kept, AStartDuringAnEndLeavesWhatTheEndIsWriting)
{
    const QString folder = m_folders.first();
    ASSERT_TRUE(QDir().mkpath(folder));
    bool sawEmpty = false;
    KeptPaths kept;
    {
        test::FileSystemCalls calls;
        calls.fail(FsCall::OpenUnnamed, EOPNOTSUPP, folder);
        calls.before(FsCall::Lock, [&] {
            const QFileInfo file(folder + "/Unsaved strategies 2026-03-04 05-06-07.stg");
            if (file.exists() && file.size() == 0) {
                sawEmpty = true;
                sweepKeptFolders({});
            }
        });
        kept = writeKeptFiles(m_work, {folder}, nullptr, m_when);
    }
    EXPECT_TRUE(sawEmpty);
    EXPECT_EQ(test::bytesOf(kept.strategies), strategiesToBytes(*m_types));
    EXPECT_EQ(paths(keptFiles()), text({kept.strategies, kept.quotes}));
}
