#pragma once
// The calls by which a whole file reaches the disk and gets its name, seen and
// made to fail in-process, as a failing disk makes them fail. A test program
// linked with this support defines open, fsync, fchmod, rename, linkat and
// flock itself, and the questions about a path (stat, lstat, statx, access):
// each goes on to the system's, and while a FileSystemCalls lives it is also
// recorded in order (an open, a lock and a question are not), can be failed,
// and can be held up by a hook run before it.
#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace tw::test {

// OpenUnnamed: the making of an unnamed file in a folder (O_TMPFILE), which a
// file system without unnamed files refuses with EOPNOTSUPP. Ask: a question
// about a path (whether it is there, what it is).
enum class FsCall { SyncFile, SyncFolder, Chmod, Rename, Link, Open, Lock, OpenUnnamed, Ask };

struct FsCallSeen {
    FsCall call;
    // The file synced or changed (its descriptor's path: the name an unnamed
    // file was given) or the new name.
    QString path;
    // The file synced or changed; 0 for a name.
    ino_t inode = 0;
};

class FileSystemCalls {
public:
    FileSystemCalls();  // one at a time
    ~FileSystemCalls(); // fails and holds up nothing more
    FileSystemCalls(const FileSystemCalls&) = delete;
    FileSystemCalls& operator=(const FileSystemCalls&) = delete;

    // Every later call of `call` on a path that ends in `pathEnd` fails with
    // `error`.
    void fail(FsCall call, int error, const QString& pathEnd = {});
    // Runs `hook` before each call of `call` on a path that ends in
    // `pathEnd` (not inside a hook itself).
    void before(FsCall call, std::function<void()> hook, const QString& pathEnd = {});
    // The calls made so far, in order.
    QList<FsCallSeen> seen() const;
};

// The inode of the file at `path`, 0 when there is none.
ino_t inodeOf(const QString& path);

} // namespace tw::test
