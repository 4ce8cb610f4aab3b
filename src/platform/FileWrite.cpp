#include "platform/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tw::platform {

QString writeFailureText(int systemError)
{
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EFBIG:
        return QStringLiteral("the file would be larger than the system allows");
    case EROFS:
        return QStringLiteral("the disk can only be read, not written");
    case EACCES:
    case EPERM:
        return QStringLiteral("you have no permission to write there");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    default: {
        QString text = QString::fromLocal8Bit(std::strerror(systemError));
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text;
    }
    }
}

QString readFailureText(int systemError)
{
    switch (systemError) {
    case EACCES:
    case EPERM:
        return QStringLiteral("you have no permission to read it");
    case ENOENT:
        return QStringLiteral("it does not exist");
    default:
        return writeFailureText(systemError);
    }
}

namespace {

// Writes every byte, going on after a short write: the write after one
// tells why it was short. 0, or the system's error number.
int writeAll(int fd, const char* data, qint64 size, qint64* written = nullptr)
{
    qint64 done = 0;
    int error = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (written != nullptr)
        *written = done;
    return error;
}

// Syncs the open file (or folder) `fd`: 0, or the system's error number
// when the data could not go to the disk. A sync the file system cannot do
// is no failure.
int syncError(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno == EINVAL || errno == ENOTSUP ? 0 : errno;
    }
    return 0;
}

// Syncs the folder that holds `path`, so that the names in it are on the
// disk. 0 or the system's error number. A folder that this user may write but
// not read cannot be opened to be synced: its names are left to the system.
int syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    const int error = syncError(fd);
    ::close(fd); // a folder opened for reading has nothing to report at its close
    return error;
}

// Gives the file named `from` the name `to` in the same folder: over the file
// there when `replace`, else only while no file has the name (EEXIST).
int giveName(const QByteArray& from, const QByteArray& to, bool replace)
{
    if (replace)
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot rename without replacing: a second name,
    // which no file may have, and the first one taken away. Should that fail,
    // the file keeps both; the temporary name goes at the next sweep.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// A file system that keeps no permissions (a memory stick's) refuses to
// change them: the file has those of the file system then.
bool keepsNoPermissions(int systemError)
{
    return systemError == EPERM || systemError == ENOTSUP || systemError == EOPNOTSUPP;
}

} // namespace

unsigned newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool isStillNamed(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

void (*temporaryMadeHookForTests)() = nullptr;

const QLatin1StringView kSaveCopies(".tarnwell-save-");

namespace {

constexpr int kRandomLetters = 6;

// How often a temporary file is made anew when a cleaner that does not lock
// the folder took the one made before.
constexpr int kTemporaryAttempts = 64;

// The folder opened for its lock; -1 when it cannot be opened.
int openFolder(const QString& folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int lockFolder(int fd, int operation)
{
    int result = 0;
    while ((result = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

// Calls `act` with each temporary file of the kind `prefix` in `folder`, in
// the `order` given, that is a plain file of this user's and that no running
// write holds: opened for reading and held here until `act` returns. Stops
// at the first for which `act` returns true.
template <class Act>
void forEachUnheldTemporary(const QString& folder, QLatin1StringView prefix, QDir::SortFlags order, Act act)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, order);
    for (const QString& name : names) {
        if (!isTemporaryName(name, prefix))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        const bool unheld = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isStillNamed(fd, path);
        const bool done = unheld && act(fd, path);
        ::close(fd);
        if (done)
            return;
    }
}

// While it lives, no cleaner sweeps `folder` (one that is sweeping is
// waited for): the temporary files made meanwhile are safe until they are
// held.
class TemporaryMaking {
public:
    explicit TemporaryMaking(const QString& folder) : m_fd(openFolder(folder))
    {
        // A folder that cannot be locked (a file system without locks) is
        // made in all the same; its cleaners cannot lock it either, so they
        // sweep nothing.
        if (m_fd >= 0)
            lockFolder(m_fd, LOCK_SH);
    }
    ~TemporaryMaking()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TemporaryMaking(const TemporaryMaking&) = delete;
    TemporaryMaking& operator=(const TemporaryMaking&) = delete;

private:
    int m_fd = -1;
};

// Holds the newly made temporary file open as `fd` and named `path`. False
// when it cannot be held, or a cleaner of a program that does not lock the
// folder (an earlier version's) took it away in the moment between its
// making and this lock: then another is to be made.
bool holdTemporary(int fd, const QByteArray& path)
{
    if (temporaryMadeHookForTests != nullptr)
        temporaryMadeHookForTests();
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isStillNamed(fd, path);
}

// Whether the open file `fd` is the one `path` names, the link followed.
bool isNamedFollowing(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

bool isTemporaryName(const QString& name, QLatin1StringView prefix)
{
    if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomLetters)
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

int removeUnheldTemporaries(const QString& folder, QLatin1StringView prefix)
{
    int removed = 0;
    const int folderFd = openFolder(folder);
    if (folderFd < 0)
        return 0;
    const auto closeFolder = qScopeGuard([folderFd] { ::close(folderFd); });
    if (lockFolder(folderFd, LOCK_EX | LOCK_NB) != 0)
        return 0; // a file is being made there
    forEachUnheldTemporary(folder, prefix, QDir::NoSort, [&removed](int, const QByteArray& path) {
        if (::unlink(path.constData()) == 0)
            ++removed;
        return false;
    });
    return removed;
}

int removeSaveLeftovers(const QString& folder)
{
    return removeUnheldTemporaries(folder, kSaveCopies);
}

LeftoverAdoption adoptSaveLeftover(const QString& folder, const std::function<bool(const QByteArray&)>& accept,
                                   const QString& path)
{
    LeftoverAdoption adoption;
    // Held here while it is read and renamed: no cleaner takes it meanwhile.
    forEachUnheldTemporary(folder, kSaveCopies, QDir::Time, [&](int fd, const QByteArray& copy) {
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !accept(file.readAll()))
            return false;
        // Its program was killed: its bytes may not all be on the disk yet.
        const QByteArray target = QFile::encodeName(path);
        adoption.error = syncError(fd);
        if (adoption.error == 0)
            adoption.error = giveName(copy, target, true);
        if (adoption.error == 0) {
            adoption.adopted = true;
            adoption.error = syncFolderOf(target);
        }
        return true;
    });
    return adoption;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int FileLock::take(const QString& path, std::chrono::milliseconds wait, bool create)
{
    release();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    const QByteArray name = QFile::encodeName(path);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        m_fd = create ? ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666)
                      : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return errno;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            // Held, but the file may have been replaced (or, for a lock
            // file, removed by an earlier version's holder) meanwhile.
            if (create ? isStillNamed(m_fd, name) : isNamedFollowing(m_fd, name))
                return 0;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            release();
            return error;
        }
        release();
        if (Clock::now() >= end)
            return EWOULDBLOCK;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FileReplacement::FileReplacement(const QString& path, QLatin1StringView kind) : m_path(path), m_kind(kind) {}

FileReplacement::~FileReplacement()
{
    discard();
}

QString FileReplacement::errorText() const
{
    return m_error == 0 ? QString() : writeFailureText(m_error);
}

bool FileReplacement::fail(int systemError)
{
    if (m_error == 0)
        m_error = systemError != 0 ? systemError : EIO;
    discard();
    return false;
}

void FileReplacement::discard()
{
    // Removed while still held, so no cleaner takes it first; should that
    // fail, the next sweep takes it once nobody holds it.
    if (!m_temp.isEmpty() && !m_committed)
        ::unlink(m_temp.constData());
    m_temp.clear();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool FileReplacement::open()
{
    const QFileInfo given(m_path);
    QString resolved = given.absoluteFilePath();
    if (given.isSymLink())
        resolved = given.exists() ? given.canonicalFilePath() : given.symLinkTarget();
    const QFileInfo target(resolved);
    m_target = QFile::encodeName(target.absoluteFilePath());
    unsigned mode = 0;
    struct stat st{};
    if (::stat(m_target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (::access(m_target.constData(), W_OK) != 0)
            return fail(errno);
        mode = st.st_mode & 07777;
    } else {
        mode = newFileMode();
    }
    // The partial copies of saves into this folder that were killed midway.
    const QString folder = target.absolutePath();
    removeUnheldTemporaries(folder, m_kind);
    // A short name of its own, so that a target whose name takes the most
    // the folder allows still gets one. It stays private until it has all
    // its bytes (and so can be read and taken away by a later cleaner
    // should this program be killed meanwhile).
    const TemporaryMaking making(folder);
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        QByteArray temp = QFile::encodeName(folder) + "/" + m_kind.latin1() + "XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        if (holdTemporary(fd, temp)) {
            m_fd = fd;
            m_temp = temp;
            m_mode = mode;
            return true;
        }
        ::close(fd);
    }
    return fail(EAGAIN);
}

bool FileReplacement::write(const QByteArray& bytes)
{
    if (m_error != 0 || m_committed)
        return false;
    if (m_fd < 0 && !open())
        return false;
    if (const int error = writeAll(m_fd, bytes.constData(), bytes.size()); error != 0)
        return fail(error);
    return true;
}

QString FileReplacement::temporaryPath()
{
    return write(QByteArray()) ? QFile::decodeName(m_temp) : QString();
}

bool FileReplacement::commit()
{
    if (m_error != 0 || m_committed)
        return false;
    if (m_fd < 0 && !write(QByteArray()))
        return false;
    // A file system may report the lack of room only when the data goes to
    // the disk (a quota on a network disk): at the sync or the close.
    if (const int error = syncError(m_fd); error != 0)
        return fail(error);
    if (::fchmod(m_fd, m_mode) != 0 && !keepsNoPermissions(errno))
        return fail(errno);
    // The copy is held until it has its name: a second descriptor keeps the
    // lock while the first is closed (a network disk reports a write that
    // failed at the close).
    const int holder = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (holder < 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = holder;
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno);
    if (const int error = giveName(m_temp, m_target, !m_replaceNothing); error != 0)
        return fail(error);
    m_committed = true;
    m_temp.clear();
    discard();
    if (const int error = syncFolderOf(m_target); error != 0)
        return fail(error);
    return true;
}

NewFile::~NewFile()
{
    close();
}

void NewFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int NewFile::create(const QString& path, const QByteArray& bytes, unsigned mode, bool hold)
{
    close();
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    // An unnamed file in the folder, linked to its name once it is whole.
    int fd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        // Held before it has its name (best effort: a file system without
        // locks holds nothing).
        if (hold)
            ::flock(fd, LOCK_EX | LOCK_NB);
        int error = writeAll(fd, bytes.constData(), bytes.size());
        if (error == 0) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0)
                error = errno;
            // Without /proc, only a program that may read any file links by
            // the descriptor itself.
            if (error == ENOENT && ::access(self.constData(), F_OK) != 0)
                error = ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        }
        if (error == 0) {
            m_fd = fd;
            m_path = name;
            return 0;
        }
        ::close(fd);
        // Refused for the name, or the folder: the plain way would fare no better.
        if (error != ENOENT && error != EPERM && error != EOPNOTSUPP && error != EINVAL)
            return error;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
    // A file system without unnamed files: the name first, the bytes at once.
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    // Held before the bytes go in (a file system without locks holds
    // nothing, and the file is written all the same).
    if (hold)
        ::flock(fd, LOCK_EX | LOCK_NB);
    if (const int error = writeAll(fd, bytes.constData(), bytes.size()); error != 0) {
        ::unlink(name.constData());
        ::close(fd);
        return error;
    }
    m_fd = fd;
    m_path = name;
    return 0;
}

int NewFile::sync()
{
    if (m_fd < 0)
        return EBADF;
    int error = syncError(m_fd);
    // A network disk may tell of a failed write only at the close.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    // The name itself is in the folder's data.
    if (error == 0)
        error = syncFolderOf(m_path);
    // Bytes that may not be on the disk are no kept work. A name that cannot
    // be taken away (the folder turned read-only) stays: nothing better can
    // be done with it.
    if (error != 0)
        ::unlink(m_path.constData());
    return error;
}

bool replaceFile(const QString& path, const QByteArray& bytes, QString* why)
{
    FileReplacement file(path);
    if (file.write(bytes) && file.commit())
        return true;
    if (why != nullptr)
        *why = file.errorText();
    return false;
}

bool appendWhole(const QString& path, const QByteArray& bytes, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // A file that may be written but not read is appended to unseen.
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        struct stat before{};
        const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
        // A writer killed in the middle of a line left it cut: the line is
        // ended (in the bytes' own line end), so these begin on their own.
        QByteArray whole = bytes;
        char last = '\n';
        if (regular && before.st_size > 0 && !bytes.isEmpty() && ::pread(fd, &last, 1, before.st_size - 1) == 1
            && last != '\n')
            whole.prepend(last == '\r' || !bytes.endsWith("\r\n") ? "\n" : "\r\n");
        qint64 written = 0;
        error = writeAll(fd, whole.constData(), whole.size(), &written);
        struct stat after{};
        // Takes back a part written, unless another writer has appended
        // meanwhile (cutting would take its text too).
        if (error != 0 && written > 0 && regular && ::fstat(fd, &after) == 0
            && after.st_size == before.st_size + written) {
            while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
            }
        }
        if (::close(fd) != 0 && error == 0 && errno != EINTR)
            error = errno;
    }
    if (error != 0 && why != nullptr)
        *why = writeFailureText(error);
    return error == 0;
}

int reserveRoom(const QString& path, qint64 bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::posix_fallocate(fd, 0, bytes);
    // A file system that cannot reserve room cannot tell whether it has it.
    if (error == EINVAL || error == EOPNOTSUPP)
        error = 0;
    while (::ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
    ::close(fd);
    return error;
}

QString folderWriteProblem(const QString& folder)
{
    QByteArray probe = QFile::encodeName(QDir(folder).absolutePath()) + "/.tarnwell-probe-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return writeFailureText(errno);
    int error = writeAll(fd, "probe\n", 6);
    if (error == 0)
        error = syncError(fd);
    ::close(fd);
    ::unlink(probe.constData());
    return error == 0 ? QString() : writeFailureText(error);
}

} // namespace tw::platform
