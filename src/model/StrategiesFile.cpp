#include "model/StrategiesFile.h"

#include "app/TwError.h"
#include "platform/FileWrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

QByteArray strategiesToBytes(const StrategyTypeCollection& types)
{
    StgWriter out;
    types.Save(out);
    return out.bytes();
}

void appendStrategiesFromBytes(StrategyTypeCollection& target, const QByteArray& bytes, const QString& name)
{
    StgReader in(bytes);
    try {
        target.Load(in);
    } catch (const TwError&) {
        if (in.failure().isEmpty())
            throw;
        throw TwError(InvalidFileFormat, QStringLiteral("Tarnwell.StrategyTypeCollection.Load"),
                      QStringLiteral("The strategies file \"%1\" is damaged or incomplete: %2.")
                          .arg(name, in.failure()));
    }
}

namespace {

QByteArray readWholeFile(const QString& path)
{
    if (QFileInfo(path).isDir())
        raiseRunTime(RunTime::PathFileAccess, QStringLiteral("\"%1\" is a folder, not a strategies file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseRunTime(RunTime::FileNotFound,
                     QStringLiteral("The strategies file \"%1\" cannot be read: %2.").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

std::shared_ptr<StrategyTypeCollection> readStrategiesFile(const QString& path, QByteArray* stamp)
{
    auto types = std::make_shared<StrategyTypeCollection>();
    const QByteArray bytes = readWholeFile(path);
    appendStrategiesFromBytes(*types, bytes, QFileInfo(path).fileName());
    if (stamp != nullptr)
        *stamp = contentStamp(bytes);
    return types;
}

void appendStrategiesFile(StrategyTypeCollection& target, const QString& path)
{
    appendStrategiesFromBytes(target, readWholeFile(path), QFileInfo(path).fileName());
}

QByteArray contentStamp(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

namespace {

// What a file that cannot be read counts as: a stamp no bytes have.
const QByteArray kUnreadable = QByteArrayLiteral("unreadable");

// How long a save waits for another program saving the same file.
constexpr std::chrono::seconds kSaveWait(5);

// The stamp of the bytes the file at `path` holds now; empty when there is no
// file there.
QByteArray currentStamp(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? QByteArray() : kUnreadable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return kUnreadable;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : kUnreadable;
}

// Writes `bytes` to `path` while holding the file's lock, which every save
// of a strategies file takes from its check to its rename, so two programs
// saving one file take turns. With `expected` (a stamp, not empty) only while
// the file holds those bytes or is gone (and then only where no file has
// appeared meanwhile); otherwise nothing is written and the stamp of what
// the file holds goes to `found`. The stamp written, or empty then. A file
// that has the bytes although its folder could not be synced holds them:
// their stamp is given, with the words for the user in `unconfirmed`.
QByteArray saveUnderLock(const QByteArray& bytes, const QString& path, const QByteArray* expected, QByteArray* found,
                         QString* unconfirmed)
{
    const bool checked = expected != nullptr && !expected->isEmpty();
    for (;;) {
        platform::FileLock lock;
        // A file system without locks, or a file that may be written but
        // not read, is saved unlocked, as before there were locks.
        const int locked = lock.take(path, kSaveWait);
        if (locked == EWOULDBLOCK)
            raiseRunTime(RunTime::PermissionDenied,
                         QStringLiteral("The strategies file \"%1\" cannot be written: another program has been "
                                        "saving it for %2 seconds and still holds it. Nothing was written; try "
                                        "again in a moment.")
                             .arg(path)
                             .arg(kSaveWait.count()));
        const QByteArray now = checked && locked != ENOENT ? currentStamp(path) : QByteArray();
        if (!now.isEmpty() && now != *expected) {
            if (found != nullptr)
                *found = now;
            return {};
        }
        platform::FileReplacement out(path);
        if (checked && now.isEmpty())
            out.replaceNothing();
        if (out.write(bytes) && out.commit())
            return contentStamp(bytes);
        if (checked && now.isEmpty() && out.error() == EEXIST)
            continue; // made by another program meanwhile: compared as any other
        if (out.replaced()) {
            const QString text = QStringLiteral("The strategies file \"%1\" holds the strategies now, but the disk "
                                                "could not confirm that they will survive a crash or a power loss: %2. "
                                                "Save again before you rely on it.")
                                     .arg(path, out.errorText());
            if (unconfirmed == nullptr)
                raiseRunTime(RunTime::PermissionDenied, text);
            *unconfirmed = text;
            return contentStamp(bytes);
        }
        raiseRunTime(RunTime::PermissionDenied,
                     QStringLiteral("The strategies file \"%1\" cannot be written: %2. Nothing was written; the file "
                                    "is as it was.")
                         .arg(path, out.errorText()));
    }
}

} // namespace

QByteArray writeStrategiesFile(const StrategyTypeCollection& types, const QString& path, QString* unconfirmed)
{
    return saveUnderLock(strategiesToBytes(types), path, nullptr, nullptr, unconfirmed);
}

QByteArray writeStrategiesFileOver(const StrategyTypeCollection& types, const QString& path, const QByteArray& expected,
                                   QByteArray* found, QString* unconfirmed)
{
    return saveUnderLock(strategiesToBytes(types), path, &expected, found, unconfirmed);
}

} // namespace tw
