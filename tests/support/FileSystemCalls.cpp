#include "support/FileSystemCalls.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {

namespace {

struct State {
    std::mutex mutex;
    std::atomic<bool> active = false;
    QList<FsCallSeen> seen;
    std::array<int, 6> failError{};
    std::array<int, 6> failTimes{};
    std::array<QString, 6> failPathEnd;
    std::function<void()> beforeFileSync;
    std::function<void()> beforeLock;
};

State& state()
{
    static State s;
    return s;
}

thread_local bool inHook = false;

// Runs the hook `which` of the state, if any, outside the state's lock.
void runHook(std::function<void()> State::*which)
{
    std::function<void()> hook;
    {
        State& s = state();
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.active)
            hook = s.*which;
    }
    if (hook && !inHook) {
        inHook = true;
        hook();
        inHook = false;
    }
}

template <class F>
F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Records the call and gives the error it is to fail with (0: none).
int note(FsCall call, const QString& path, ino_t inode)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.active)
        return 0;
    if (call != FsCall::Open)
        s.seen.append({call, path, inode});
    int& times = s.failTimes[static_cast<size_t>(call)];
    if (times == 0 || !path.endsWith(s.failPathEnd[static_cast<size_t>(call)]))
        return 0;
    if (times > 0)
        --times;
    return s.failError[static_cast<size_t>(call)];
}

QString pathOf(int fd)
{
    std::array<char, 4096> buffer{};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer.data(), buffer.size() - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer.data(), static_cast<qsizetype>(n))) : QString();
}

// The call's error, set in errno: -1 when it is to fail.
int failed(int error)
{
    errno = error;
    return -1;
}

} // namespace

FileSystemCalls::FileSystemCalls()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.active = true;
    s.seen.clear();
    s.failTimes.fill(0);
}

FileSystemCalls::~FileSystemCalls()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.active = false;
    s.failTimes.fill(0);
    s.beforeFileSync = nullptr;
    s.beforeLock = nullptr;
}

void FileSystemCalls::fail(FsCall call, int error, int times, const QString& pathEnd)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.failError[static_cast<size_t>(call)] = error;
    s.failTimes[static_cast<size_t>(call)] = times;
    s.failPathEnd[static_cast<size_t>(call)] = pathEnd;
}

void FileSystemCalls::beforeFileSync(std::function<void()> hook)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.beforeFileSync = std::move(hook);
}

void FileSystemCalls::beforeLock(std::function<void()> hook)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.beforeLock = std::move(hook);
}

QList<FsCallSeen> FileSystemCalls::seen() const
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    return s.seen;
}

QList<FsCallSeen> FileSystemCalls::seen(FsCall call) const
{
    QList<FsCallSeen> calls;
    for (const FsCallSeen& c : seen()) {
        if (c.call == call)
            calls.append(c);
    }
    return calls;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace tw::test

using tw::test::FsCall;

extern "C" {

int fsync(int fd)
{
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (!folder)
        tw::test::runHook(&tw::test::State::beforeFileSync);
    if (const int error = tw::test::note(folder ? FsCall::SyncFolder : FsCall::SyncFile, tw::test::pathOf(fd), st.st_ino))
        return tw::test::failed(error);
    return tw::test::real<int (*)(int)>("fsync")(fd);
}

int open(const char* path, int flags, ...)
{
    // The permissions of a file made, passed as an int.
    int mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, int);
        va_end(rest);
    }
    if (tw::test::state().active) {
        if (const int error = tw::test::note(FsCall::Open, QFile::decodeName(path), 0))
            return tw::test::failed(error);
    }
    return tw::test::real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int flock(int fd, int operation)
{
    tw::test::runHook(&tw::test::State::beforeLock);
    return tw::test::real<int (*)(int, int)>("flock")(fd, operation);
}

int fchmod(int fd, mode_t mode)
{
    struct stat st {};
    ::fstat(fd, &st);
    if (const int error = tw::test::note(FsCall::Chmod, tw::test::pathOf(fd), st.st_ino))
        return tw::test::failed(error);
    return tw::test::real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int rename(const char* from, const char* to)
{
    if (const int error = tw::test::note(FsCall::Rename, QFile::decodeName(to), 0))
        return tw::test::failed(error);
    return tw::test::real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if (const int error = tw::test::note(FsCall::Rename, QFile::decodeName(to), 0))
        return tw::test::failed(error);
    return tw::test::real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder,
                                                                                             to, flags);
}

int link(const char* from, const char* to)
{
    if (const int error = tw::test::note(FsCall::Link, QFile::decodeName(to), 0))
        return tw::test::failed(error);
    return tw::test::real<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    if (const int error = tw::test::note(FsCall::Link, QFile::decodeName(to), 0))
        return tw::test::failed(error);
    return tw::test::real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to,
                                                                                     flags);
}
}
