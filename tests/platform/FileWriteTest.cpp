// Files written whole or not at all (the callers' own tests cut writes short).
#include "platform/FileWrite.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/FileSystemCalls.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw::platform;
using tw::test::FsCall;
using tw::test::inodeOf;
using tw::test::writeFile;

namespace {

TEST(FileWrite, AReplacementKeepsTheLinkAndThePermissionsAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file.json"));
    const QString link = dir.filePath(QStringLiteral("link.json"));
    QString why;
    ASSERT_TRUE(replaceFile(path, QByteArray(100, 'o'), &why)) << why.toStdString();
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode) && QFile::link(path, link));
    {
        tw::test::FileSizeLimit limit(8 * 1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(replaceFile(link, QByteArray(22 * 1024, 'n'), &why));
    }
    EXPECT_EQ(QFileInfo(path).size(), 100);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);

    ASSERT_TRUE(replaceFile(link, QByteArray(22 * 1024, 'n'), &why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(path).size(), 22 * 1024);
    EXPECT_EQ(QFile::permissions(path) & 0xF0FF, mode); // owner, group, others
}

QStringList savesIn(const QDir& folder)
{
    return folder.entryList({QStringLiteral(".tarnwell-save-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A save killed midway leaves its partial copy; the next save into the folder
// takes it away, but never the copy of a save still running in another
// process, nor anything that merely looks like a copy.
TEST(FileWrite, OnlyPartialCopiesOfSavesThatNoLongerRunAreRemoved)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    tw::test::ChildProcess saver([&folder](tw::test::ChildProcess& self) { // another program saving a library
        FileReplacement library(folder.filePath(QStringLiteral("library.stg")));
        if (library.write(QByteArray(4096, 'L')) && self.say("writing"))
            ::pause();
        return 1;
    });
    ASSERT_EQ(saver.hear(), "writing");
    const QStringList running = savesIn(folder);
    ASSERT_EQ(running.size(), 1);
    const QStringList kept = {QStringLiteral(".tarnwell-save-notes.txt"), QStringLiteral(".tarnwell-save-ab12"),
                              QStringLiteral(".workbook-Abc123")};
    for (const QString& name : kept + QStringList{QStringLiteral(".tarnwell-save-Left01")})
        ASSERT_TRUE(writeFile(folder.filePath(name), "x"));
    ASSERT_TRUE(folder.mkdir(QStringLiteral(".tarnwell-save-Dir123")));
    ASSERT_TRUE(QFile::link(folder.filePath(kept.first()), folder.filePath(QStringLiteral(".tarnwell-save-Lnk123"))));

    QString why;
    ASSERT_TRUE(replaceFile(folder.filePath(QStringLiteral("quotes.opt")), "quotes", &why)) << why.toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral(".tarnwell-save-Left01")));
    EXPECT_TRUE(folder.exists(running.first()));
    for (const QString& name : kept + QStringList{QStringLiteral(".tarnwell-save-Dir123")})
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral(".tarnwell-save-Lnk123"))).isSymLink());

    // Killed in the middle of its save: its copy is a leftover now.
    saver.kill();
    ASSERT_TRUE(replaceFile(folder.filePath(QStringLiteral("quotes.opt")), "quotes", &why)) << why.toStdString();
    EXPECT_FALSE(folder.exists(running.first()));
    EXPECT_FALSE(folder.exists(QStringLiteral("library.stg")));
}

// A new file never takes the place of another, and its name never shows less
// than all its bytes: a write cut short leaves no file at all.
TEST(FileWrite, ANewFileIsNamedWholeOrNotAtAllAndNeverOverAnother)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Unsaved strategies.stg"));
    ASSERT_TRUE(writeFile(path, "older"));
    EXPECT_EQ(NewFile().create(path, "newer", 0666), EEXIST);
    ASSERT_TRUE(QFile::remove(path));
    {
        tw::test::FileSizeLimit limit(8 * 1024);
        EXPECT_EQ(NewFile().create(path, QByteArray(22 * 1024, 'n'), 0666), EFBIG);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::System));
    NewFile made;
    EXPECT_TRUE(made.create(path, QByteArray(22 * 1024, 'n'), 0600) == 0 && made.sync() == 0);
    EXPECT_EQ(QFileInfo(path).size(), 22 * 1024);
}

// The syncs, renames and links of the files of `folder`, in order: "Sync
// <inode>" for a file, "Sync <path>" for the folder, "Name <path>".
QStringList namingOf(const tw::test::FileSystemCalls& calls, const QString& folder)
{
    QStringList seen;
    for (const tw::test::FsCallSeen& c : calls.seen()) {
        if (c.path.startsWith(folder) && c.call != FsCall::Chmod)
            seen.append(c.call == FsCall::SyncFile ? "Sync " + QString::number(c.inode)
                                                   : (c.call == FsCall::SyncFolder ? "Sync " : "Name ") + c.path);
    }
    return seen;
}

// Every way a whole file is written ends alike: its bytes on the disk, then
// its name, then the folder's record of the name.
TEST(FileWrite, EveryWholeFileIsSyncedThenNamedThenItsFolderSynced)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString replaced = folder + QStringLiteral("/library.stg");
    const QString made = folder + QStringLiteral("/Unsaved strategies.stg");
    tw::test::FileSystemCalls calls;
    QString why;
    ASSERT_TRUE(replaceFile(replaced, "new", &why)) << why.toStdString();
    NewFile newFile;
    ASSERT_TRUE(newFile.create(made, "unsaved", 0600) == 0 && newFile.sync() == 0);
    EXPECT_EQ(namingOf(calls, folder), (QStringList{"Sync " + QString::number(inodeOf(replaced)), "Name " + replaced,
                                                    "Sync " + folder, "Name " + made,
                                                    "Sync " + QString::number(inodeOf(made)), "Sync " + folder}));
}

// A step that fails leaves what was there and tells why (a folder's sync
// after the rename leaves the new bytes, and says so); a new file whose bytes
// or name may not be on the disk is taken away. A file system that keeps no
// permissions is written all the same; one without unnamed files gets a new
// name made, never one over another file.
TEST(FileWrite, AFailingStepLeavesWhatWasThereAndTellsWhy)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString path = folder.filePath(QStringLiteral("library.stg"));
    const QString made = folder.filePath(QStringLiteral("Unsaved strategies.stg"));
    ASSERT_TRUE(writeFile(path, "old"));
    for (const FsCall step : {FsCall::SyncFile, FsCall::Chmod, FsCall::Rename, FsCall::SyncFolder}) {
        tw::test::FileSystemCalls calls;
        calls.fail(step, EIO);
        FileReplacement file(path);
        EXPECT_TRUE(file.write("new") && !file.commit()) << int(step);
        EXPECT_EQ(file.errorText(), QStringLiteral("input/output error"));
        EXPECT_EQ(tw::test::bytesOf(path), file.replaced() ? "new" : "old") << int(step);
        EXPECT_EQ(file.replaced(), step == FsCall::SyncFolder);
        EXPECT_TRUE(savesIn(folder).isEmpty()) << int(step);
        if (step == FsCall::Rename || step == FsCall::Chmod)
            continue;
        NewFile newFile;
        ASSERT_EQ(newFile.create(made, "unsaved", 0600), 0);
        EXPECT_EQ(newFile.sync(), EIO) << int(step);
        EXPECT_FALSE(QFileInfo::exists(made)) << int(step);
    }
    tw::test::FileSystemCalls calls;
    calls.fail(FsCall::Chmod, EPERM);
    calls.fail(FsCall::Link, EPERM);
    QString why;
    EXPECT_TRUE(replaceFile(path, "newer", &why)) << why.toStdString();
    EXPECT_EQ(NewFile().create(path, "unsaved", 0600), EEXIST);
    EXPECT_EQ(tw::test::bytesOf(path), "newer");
    NewFile newFile;
    EXPECT_TRUE(newFile.create(made, "unsaved", 0600) == 0 && newFile.sync() == 0);
    EXPECT_EQ(tw::test::bytesOf(made), "unsaved");
}

// A save's copy that cannot take the name of the empty file it was to fill
// is told, and both are left: the only copy of the work is never left to a
// sweep. One that can is synced and named as any whole file.
TEST(FileWrite, ALeftoverThatCannotBeAdoptedIsToldAndKept)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString empty = folder + QStringLiteral("/Unsaved strategies.stg");
    const QString copy = folder + QStringLiteral("/.tarnwell-save-Kept01");
    ASSERT_TRUE(writeFile(empty, "") && writeFile(copy, "kept work"));
    const auto accept = [](const QByteArray& bytes) { return bytes == "kept work"; };
    {
        tw::test::FileSystemCalls calls;
        calls.fail(FsCall::Rename, EIO);
        const LeftoverAdoption adoption = adoptSaveLeftover(folder, accept, empty);
        EXPECT_TRUE(!adoption && adoption.error == EIO);
    }
    EXPECT_TRUE(QFileInfo::exists(empty) && tw::test::bytesOf(copy) == "kept work");
    const LeftoverAdoption none = adoptSaveLeftover(folder, [](const QByteArray&) { return false; }, empty);
    EXPECT_TRUE(!none && none.error == 0);
    const ino_t inode = inodeOf(copy);
    tw::test::FileSystemCalls calls;
    EXPECT_TRUE(adoptSaveLeftover(folder, accept, empty));
    EXPECT_EQ(tw::test::bytesOf(empty), "kept work");
    EXPECT_EQ(namingOf(calls, folder), (QStringList{"Sync " + QString::number(inode), "Name " + empty, "Sync " + folder}));
}

// A save replaces the file by a rename: a lock on the old file is none on
// the new one, which the next save locks. A program that opened the old file
// to lock it holds the lock only if the path names that file still.
TEST(FileWrite, ALockIsHeldOnlyOnTheFileThePathNames)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("library.stg"));
    FileLock first;
    EXPECT_EQ(first.take(path, std::chrono::milliseconds(0)), ENOENT);
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_EQ(first.take(path, std::chrono::milliseconds(0)), 0);
    // Between the second's open of the old file and its lock, the first's
    // save renames its copy over it, the next save locks the new file, and
    // the first lets go of the old one.
    FileLock second;
    FileLock next;
    tw::test::FileSystemCalls calls;
    calls.before(FsCall::Lock, [&] {
        calls.before(FsCall::Lock, nullptr);
        QString why;
        EXPECT_TRUE(replaceFile(path, "new", &why) && next.take(path, std::chrono::milliseconds(0)) == 0);
        first.release();
    });
    EXPECT_EQ(second.take(path, std::chrono::milliseconds(20)), EWOULDBLOCK);
    next.release();
    EXPECT_EQ(second.take(path, std::chrono::milliseconds(0)), 0);
}

// Programs saving into one folder never fail each other's saves: three save
// a thousand times each, every save sweeping the folder, one of them also
// sweeping it between making its copy and holding it (from the very process,
// as another program's sweep would come then).
TEST(FileWrite, ProgramsSavingIntoOneFolderNeverFailEachOthersSaves)
{
    QTemporaryDir dir;
    static QDir folder;
    folder = QDir(dir.path());
    constexpr int kSaves = 1000;
    std::vector<std::unique_ptr<tw::test::ChildProcess>> savers;
    for (int k = 0; k < 3; ++k) {
        savers.push_back(std::make_unique<tw::test::ChildProcess>([k](tw::test::ChildProcess&) {
            if (k == 0)
                temporaryMadeHookForTests = [] { removeSaveLeftovers(folder.path()); };
            int failed = 0; // the exit status: how many saves failed (at most 255)
            QString why;
            for (int i = 1; i <= kSaves; ++i)
                failed += replaceFile(folder.filePath(QStringLiteral("file%1").arg(k)), QByteArray::number(i), &why) ? 0 : 1;
            return std::min(failed, 255);
        }));
    }
    for (size_t k = 0; k < savers.size(); ++k) {
        EXPECT_EQ(savers[k]->wait(), 0) << "saver " << k << ": saves of " << kSaves << " failed";
        QFile file(folder.filePath(QStringLiteral("file%1").arg(k)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray::number(kSaves));
    }
    EXPECT_TRUE(savesIn(folder).isEmpty());
}

// Lets every user pass through the folders that hold `folder` (search, not
// listing) while it lives: the test run's own folders are for its user only,
// and another user's program reaches a file of it only so.
class PassableTo {
public:
    explicit PassableTo(const QString& folder)
    {
        QDir d(QFileInfo(folder).absolutePath());
        for (;;) {
            const QByteArray name = QFile::encodeName(d.absolutePath());
            struct stat st {};
            if (::stat(name.constData(), &st) == 0 && (st.st_mode & S_IXOTH) == 0
                && ::chmod(name.constData(), (st.st_mode & 07777) | S_IXOTH) == 0)
                m_opened.append({name, st.st_mode & 07777});
            if (d.isRoot() || !d.cdUp())
                break;
        }
    }
    ~PassableTo()
    {
        for (const auto& [name, mode] : m_opened)
            ::chmod(name.constData(), mode);
    }
    PassableTo(const PassableTo&) = delete;
    PassableTo& operator=(const PassableTo&) = delete;

private:
    QList<std::pair<QByteArray, mode_t>> m_opened;
};

// Saving over a read-only file is refused and leaves it, although its
// folder may be written. Root writes any file, so as root the save runs in a
// child dropped to the user "nobody", which owns the folder and the file and
// passes through the folders above it.
TEST(FileWrite, AReadOnlyFileIsNotSavedOver)
{
    QTemporaryDir dir;
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && nobody == nullptr)
        GTEST_SKIP() << "running as root with no user \"nobody\" to drop to, and root writes any file";
    const QString folder = dir.filePath(QStringLiteral("shared"));
    const QString path = folder + QStringLiteral("/library.stg");
    ASSERT_TRUE(QDir().mkpath(folder) && writeFile(path, "kept"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // 0: refused in the right words, 1: written, 2: refused otherwise, 4: the
    // file or its folder out of reach, so the save would not even try.
    const auto trySave = [&] {
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0
            || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            return 4;
        QString why;
        return replaceFile(path, "replaced", &why) ? 1 : why == QStringLiteral("you have no permission to write there") ? 0 : 2;
    };
    int outcome = 3; // the child could not drop to "nobody"
    if (nobody == nullptr) {
        outcome = trySave();
    } else {
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        const PassableTo passable(folder);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
        tw::test::ChildProcess child([&](tw::test::ChildProcess&) {
            return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 ? trySave() : 3;
        });
        outcome = child.wait();
    }
    EXPECT_EQ(outcome, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "kept");
    EXPECT_TRUE(savesIn(QDir(folder)).isEmpty());
}

} // namespace
