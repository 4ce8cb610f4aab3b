#pragma once
// Strategies files on disk. Reading is all or nothing: a damaged or truncated
// file raises a TwError whose text names the file and the fault, and the
// library it was to go into is left as it was. Writing goes to a temporary
// file that replaces the target only when everything was written.
//
// A save that writes over a file read earlier first makes sure, under the
// file's lock, that the file still holds what was read or last written here:
// both give a stamp of the bytes (a hash), so a copy of the same bytes with
// another time is no change.

#include "model/StrategyTemplates.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tw {

// The file content of a library.
QByteArray strategiesToBytes(const StrategyTypeCollection& types);
// Appends the groups held in `bytes` to `target`; `name` is used in the
// error text. Raises InvalidFileFormat for damaged content.
void appendStrategiesFromBytes(StrategyTypeCollection& target, const QByteArray& bytes, const QString& name);

// A new library read from the file at `path`. A missing or unreadable file
// raises the run-time error "File not found" (53); a folder "Path/File
// access error" (75); a damaged file InvalidFileFormat.
// `stamp`, when given, receives the stamp of the bytes read.
std::shared_ptr<StrategyTypeCollection> readStrategiesFile(const QString& path, QByteArray* stamp = nullptr);
// Appends the groups of the file at `path` to `target`, or nothing on failure.
void appendStrategiesFile(StrategyTypeCollection& target, const QString& path);
// Writes the library to `path`, replacing the file only when all is written;
// a failure raises the run-time error "Permission denied" (70) with the reason.
// Gives the stamp of the bytes written. Every save holds the file's lock
// (platform::FileLock) until the file is replaced, so saves of one file by
// several programs take turns; one that waits longer than a few seconds for
// another fails so.
// A file that holds the new bytes although the disk could not confirm them
// (its folder could not be synced after the rename) is saved all the same:
// with `unconfirmed` the stamp of those bytes is given and `unconfirmed`
// receives what to tell the user; without it, that raises as a failure.
QByteArray writeStrategiesFile(const StrategyTypeCollection& types, const QString& path,
                               QString* unconfirmed = nullptr);
// The same for a save over a file read or written here: written only while
// the file, checked under the lock, still holds the bytes `expected` was
// taken of (or is gone, and no other program makes it meanwhile). Else
// nothing is written, and it gives an empty stamp and the stamp of what the
// file holds in `found`: once the user agrees to write over that, the save
// is tried again with it as `expected`. An empty `expected` (nothing read
// here) writes over whatever the file holds.
QByteArray writeStrategiesFileOver(const StrategyTypeCollection& types, const QString& path, const QByteArray& expected,
                                   QByteArray* found, QString* unconfirmed = nullptr);

// The stamp of a file's bytes (never empty).
QByteArray contentStamp(const QByteArray& bytes);

} // namespace tw
