/*
 * Replaces the C library's file calls with functions that find the system's own through
 * dlsym(RTLD_NEXT) and call it after passing it through note(). note runs a hook set by before(),
 * records the call in the shared State and picks the error set by fail(). pass then either makes
 * the real call or returns -1 with that errno. State is one process-wide object behind a mutex,
 * switched on and off by FileSystemCalls, so a call made while none lives goes straight to the
 * system.
 */
#include "support/FileSystemCalls.h"

#include <QDir>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {

namespace {

// The number of FsCall values; each array in State is indexed by a call's enum value.
constexpr size_t kCalls = 9;

struct State {
    std::mutex mutex;
    std::atomic<bool> active = false;
    QList<FsCallSeen> seen;
    std::array<int, kCalls> failWith{};
    std::array<QString, kCalls> failPathEnd;
    std::array<std::function<void()>, kCalls> hooks;
    std::array<QString, kCalls> hookPathEnd;
};

State& state()
{
    static State s;
    return s;
}

// Set while a hook runs on this thread, so the hook's own file calls run no hook again; they are
// still recorded and may still fail.
thread_local bool inHook = false;

// Runs the call's hook, records the call and gives the error it is to fail
// with (0: none).
int note(FsCall call, const QString& path, ino_t inode = 0)
{
    State& s = state();
    const auto at = static_cast<size_t>(call);
    std::function<void()> hook;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        // The hook is copied under the lock and run outside it: its own file calls come back into
        // note and lock the mutex, which is not recursive. An empty path end matches every path.
        hook = s.active && !inHook && path.endsWith(s.hookPathEnd[at]) ? s.hooks[at] : nullptr;
    }
    if (hook) {
        inHook = true;
        hook();
        inHook = false;
    }
    const std::lock_guard<std::mutex> lock(s.mutex);
    // Read again after the hook, since the lock was let go while it ran.
    if (!s.active)
        return 0;
    // Opens, locks, unnamed opens and questions can be failed but are not recorded.
    if (call != FsCall::Open && call != FsCall::Lock && call != FsCall::OpenUnnamed && call != FsCall::Ask)
        s.seen.append({call, path, inode});
    // For example, fail(FsCall::Rename, EIO, ".opt") makes a rename onto "/d/SAMPLE.opt" fail with
    // EIO and leaves a rename onto "/d/a.stg" alone.
    return path.endsWith(s.failPathEnd[at]) ? s.failWith[at] : 0;
}

// The system's function `name`, looked up once for each call site.
#define TW_SYSTEM_CALL(name) \
    ([] { \
        static const auto next = reinterpret_cast<decltype(&::name)>(::dlsym(RTLD_NEXT, #name)); \
        return next; \
    }())

// The call itself, or -1 with `error` in errno.
template <class F, class... Args>
int pass(int error, F call, Args... args)
{
    if (error == 0)
        return call(args...);
    errno = error;
    return -1;
}

// A question about `path`: noted (and maybe failed) only while a
// FileSystemCalls lives.
int asked(const char* path)
{
    // active is tested first, so a question made outside a FileSystemCalls skips both the decoding
    // and the lock.
    return state().active ? note(FsCall::Ask, QFile::decodeName(path)) : 0;
}

// The path and inode of an open file. A file made unnamed and given a name
// later is still "<folder>/#<inode> (deleted)" to the system: its name is
// looked up in the folder by its inode.
std::pair<QString, ino_t> fileOf(int fd)
{
    std::array<char, 4096> buffer{};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink writes no terminating zero, so its length n builds the path; a failed read (-1)
    // leaves the path empty.
    const ssize_t n = ::readlink(link.constData(), buffer.data(), buffer.size() - 1);
    struct stat st {};
    ::fstat(fd, &st);
    QString path = n > 0 ? QFile::decodeName(QByteArray(buffer.data(), static_cast<qsizetype>(n))) : QString();
    const QString unnamed = QStringLiteral("/#%1 (deleted)").arg(st.st_ino);
    // For example, an unnamed file with inode 1234 made in /d reads as "/d/#1234 (deleted)". Once
    // linkat has named it, the entry in /d with inode 1234 on the same device gives its name.
    if (path.endsWith(unnamed)) {
        const QString folder = path.chopped(unnamed.size());
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System)) {
            struct stat named {};
            if (::lstat(QFile::encodeName(folder + u'/' + name).constData(), &named) == 0 && named.st_ino == st.st_ino
                && named.st_dev == st.st_dev)
                return {folder + u'/' + name, st.st_ino};
        }
    }
    // A file still without a name keeps its "(deleted)" path.
    return {path, st.st_ino};
}

} // namespace

FileSystemCalls::FileSystemCalls()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.active = true;
    s.seen.clear();
}

FileSystemCalls::~FileSystemCalls()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.active = false;
    s.failWith.fill(0);
    // The path ends stay set, but with no error and no hook they match nothing that matters.
    s.hooks.fill(nullptr);
}

void FileSystemCalls::fail(FsCall call, int error, const QString& pathEnd)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.failWith[static_cast<size_t>(call)] = error;
    s.failPathEnd[static_cast<size_t>(call)] = pathEnd;
}

void FileSystemCalls::before(FsCall call, std::function<void()> hook, const QString& pathEnd)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.hooks[static_cast<size_t>(call)] = std::move(hook);
    s.hookPathEnd[static_cast<size_t>(call)] = pathEnd;
}

QList<FsCallSeen> FileSystemCalls::seen() const
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.seen;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace tw::test

using tw::test::asked;
using tw::test::FsCall;
using tw::test::note;
using tw::test::pass;

extern "C" {

int open(const char* path, int flags, ...)
{
    int mode = 0; // the permissions of a file made, passed as an int
    // O_TMPFILE holds O_DIRECTORY's bit, so it is tested as a whole mask and a plain folder open
    // does not count. The mode is read only when the flags say one was passed.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, int);
        va_end(rest);
    }
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    // active is tested before the path is decoded, as in asked().
    const int error = tw::test::state().active
                          ? note(unnamed ? FsCall::OpenUnnamed : FsCall::Open, QFile::decodeName(path))
                          : 0;
    return pass(error, TW_SYSTEM_CALL(open), path, flags, mode);
}

int fsync(int fd)
{
    const auto [path, inode] = tw::test::fileOf(fd);
    struct stat st {};
    // An fsync on a folder's descriptor is recorded as SyncFolder.
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return pass(note(folder ? FsCall::SyncFolder : FsCall::SyncFile, path, inode), TW_SYSTEM_CALL(fsync), fd);
}

int fchmod(int fd, mode_t mode)
{
    const auto [path, inode] = tw::test::fileOf(fd);
    return pass(note(FsCall::Chmod, path, inode), TW_SYSTEM_CALL(fchmod), fd, mode);
}

int rename(const char* from, const char* to)
{
    // The call is recorded and matched by its new name.
    return pass(note(FsCall::Rename, QFile::decodeName(to)), TW_SYSTEM_CALL(rename), from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return pass(note(FsCall::Link, QFile::decodeName(to)), TW_SYSTEM_CALL(linkat), fromFolder, from, toFolder, to,
                flags);
}

int flock(int fd, int operation)
{
    // A lock has no path, so only a fail with an empty path end matches it.
    return pass(note(FsCall::Lock, QString()), TW_SYSTEM_CALL(flock), fd, operation);
}

// The questions about a path, as the C library, Qt and the C++ library ask
// them.
int stat(const char* path, struct stat* st)
{
    return pass(asked(path), TW_SYSTEM_CALL(stat), path, st);
}

int stat64(const char* path, struct stat64* st)
{
    return pass(asked(path), TW_SYSTEM_CALL(stat64), path, st);
}

int lstat(const char* path, struct stat* st)
{
    return pass(asked(path), TW_SYSTEM_CALL(lstat), path, st);
}

int lstat64(const char* path, struct stat64* st)
{
    return pass(asked(path), TW_SYSTEM_CALL(lstat64), path, st);
}

int statx(int folder, const char* path, int flags, unsigned mask, struct statx* st)
{
    return pass(asked(path), TW_SYSTEM_CALL(statx), folder, path, flags, mask, st);
}

int access(const char* path, int mode)
{
    return pass(asked(path), TW_SYSTEM_CALL(access), path, mode);
}
}
