#pragma once
// The calls by which a whole file reaches the disk and gets its name, seen
// and made to fail in-process, as a failing disk would make them fail. A test
// program linked with this support defines open, fsync, fchmod, rename,
// renameat2, link, linkat and flock itself: each goes on to the system's, and
// while a FileSystemCalls lives, is also recorded in order (but the opens),
// can be failed, and a file's sync or a lock can be held up (by a hook run
// before it).
#include <QList>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace tw::test {

enum class FsCall { SyncFile, SyncFolder, Chmod, Rename, Link, Open };

struct FsCallSeen {
    FsCall call;
    // The file synced or whose permissions changed (the descriptor's path),
    // or the new name of a rename or link.
    QString path;
    // The file synced or changed; 0 for a rename or link.
    ino_t inode = 0;
};

class FileSystemCalls {
public:
    FileSystemCalls();  // one at a time
    ~FileSystemCalls(); // fails and holds nothing more
    FileSystemCalls(const FileSystemCalls&) = delete;
    FileSystemCalls& operator=(const FileSystemCalls&) = delete;

    // The next `times` calls of `call` (every one: -1) on a path that ends
    // in `pathEnd` fail with `error`.
    void fail(FsCall call, int error, int times = -1, const QString& pathEnd = {});
    // Runs `hook` before each sync of a file (not a folder).
    void beforeFileSync(std::function<void()> hook);
    // Runs `hook` before each flock (not in the flocks of the hook itself).
    void beforeLock(std::function<void()> hook);
    // The calls made so far, in order.
    QList<FsCallSeen> seen() const;
    // The calls of one kind made so far.
    QList<FsCallSeen> seen(FsCall call) const;
};

// The inode of the file at `path` (followed), 0 when there is none.
ino_t inodeOf(const QString& path);

} // namespace tw::test
