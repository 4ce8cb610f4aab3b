#pragma once
// Work not yet saved when the system ends the program (a logout, a shutdown,
// a kill): changed strategies and a downloaded chain go to files of their own
// ("kept work"), never over the user's files or the shipped library, and
// every later start names each of them until the user opens it or throws it
// away.
//
// A kept file goes beside the settings when it can; when that folder cannot
// take it (a disk turned read-only, a quota) to the next of the user's folders
// that can, and last to the folder of the open strategies file and to a
// folder of the program's own in the temporary folder.
//
// A file is kept work because the program kept it, not because of its name:
// with every kept file the program writes a record (its path, kind, size and
// SHA-256) into a folder of its own, before the file has its name, so a file
// that has a name always has its record. A start reads the records, wherever
// the files lie, and a file whose bytes are no longer the ones recorded is
// the user's and no kept work. Nothing the end writes after the files (the
// settings) decides what a start names.
//
// Neither file needs a temporary copy: each has its name only once it holds
// all its bytes (platform::NewFile), every file and record of an end has its
// name before the first is synced, and a file whose sync fails goes to the
// next folder.
//
// A kept file that a program opens is held by it (a lock on its record) until
// its work is saved, dropped by the user or kept anew; then the file and its
// record go. One held by a running program is not named by another start;
// one whose program ended without any of those (a crash) is named again.

#include "platform/FileWrite.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

namespace marketdata {
class QuoteLines;
}
class StrategyTypeCollection;

// The folders kept files go to, in the order they are tried: the settings'
// own ($XDG_CONFIG_HOME/tarnwell), then tarnwell in the user's data folder
// ($XDG_DATA_HOME) and in the user's state folder ($XDG_STATE_HOME), then the
// home folder; last the folder of the strategies file `libraryFile` (when the
// folder is the user's own) and the program's own folder in the temporary
// folder (the temporary folder itself where that one cannot be the user's).
QStringList recoveryFolders(const QString& libraryFile = QString());
// The first of them.
QString recoveryFolder();
// The program's own folder in the temporary folder ("tarnwell-<user id>",
// for the user only), made when `make` and missing; an empty text when it is
// not there or cannot be the user's own (a file, a link, another user's
// folder, one others may write to).
QString keptTemporaryFolder(bool make = false);
// The program's own folders that hold kept files: the three below the
// user's XDG folders and keptTemporaryFolder(). Only these are ever swept.
QStringList ownKeptFolders();
// The folders of the records, in the order they are tried ("kept" in each of
// ownKeptFolders()).
QStringList keptRecordFolders();

// What an end by the system keeps.
struct UnsavedWork {
    // The changed strategies, or none.
    const StrategyTypeCollection* strategies = nullptr;
    // The downloaded quote lines not saved, or none, and their ticker.
    const marketdata::QuoteLines* quotes = nullptr;
    QString ticker;
};

// The paths of the kept files written (empty for a part not kept).
struct KeptWork {
    QString strategies;
    QString quotes;
    // Those of them that no record folder took: no start names them.
    QStringList unrecorded;
};

// Writes each part of `work` to a new file in the first of `folders` that
// takes it (made when missing), named after `when`: "Unsaved strategies
// <date> <time>.stg" holds the strategies as a strategies file, "Unsaved
// quotes <date> <time> <ticker>.opt" the quote lines as Save options writes
// them; and its record to the first of `recordFolders` that takes it. A name
// that is taken gets a number: no existing file is ever written over.
// `failures` receives, for each folder that could not take a part, why.
KeptWork writeRecoveryFiles(const UnsavedWork& work, const QStringList& folders, QStringList* failures = nullptr,
                            const QDateTime& when = QDateTime::currentDateTime(),
                            const QStringList& recordFolders = keptRecordFolders());

// Tests only: asked with the path of each kept file just before it is
// synced; a system error number it gives fails that sync (the file is taken
// away, as a failed sync takes it).
extern int (*keptSyncHookForTests)(const QString& path);

// Writes `work` to recoveryFolders(libraryFile); for a part that no folder
// could take, says so on the standard error stream and in the error log.
KeptWork keepUnsavedWork(const UnsavedWork& work, const QString& libraryFile);

// A kept file as its record tells it.
struct KeptFile {
    enum Kind { Strategies, Quotes };
    QString path;
    Kind kind = Strategies;
    QString ticker;   // of kept quotes
    QDateTime kept;   // when it was kept (UTC)
    QString record;   // the record's path
};

// The kept files a start names, oldest first: every recorded file that still
// holds its recorded bytes, is the user's, and no running program holds.
QList<KeptFile> keptFiles();
// Whether `path` is a kept file (recorded, its bytes as recorded), held or
// not; its record in `found`.
bool isKeptFile(const QString& path, KeptFile* found = nullptr);
// Deletes the kept file and its record; false, with the cause in `why`, when
// the file cannot be deleted (then the record stays too).
bool throwAwayKept(const KeptFile& file, QString* why = nullptr);

// At a start, in ownKeptFolders() only: takes away records whose files are
// gone, the files an end cut short left empty, and the partial copies of
// saves that killed programs left. Files an earlier version kept (named by
// its settings `named`, or lying in the program's own folders) get records,
// once; one such empty file whose strategies are whole in a save's copy
// beside it takes that copy's bytes. Nothing outside those folders is touched.
void sweepRecoveryFolders(const QStringList& named = {});

// A kept file opened by this program, held until its work is saved, dropped
// by the user, or kept anew (dispose), or leaves the program otherwise
// (release: named again at the next start).
class KeptHold {
public:
    // Takes `file` (releasing any held before). False when another program
    // holds it: it is still kept work, but this one will not dispose of it.
    bool take(const KeptFile& file);
    // Whether a kept file is open here (held or not).
    bool isKept() const { return !m_file.path.isEmpty(); }
    const QString& path() const { return m_file.path; }
    // Its work is safe elsewhere, or the user dropped it: the file and its
    // record go (only when held here).
    void dispose();
    // Its work left the program unsaved: the file stays kept work.
    void release();
    // The work held is replaced by that of `file` (none: of a file that is no
    // kept work), as the user agreed: the file held goes, unless it is the
    // one opened again, which stays held.
    void replaceWith(const KeptFile* file);

private:
    KeptFile m_file;
    platform::FileLock m_lock; // on the record
};

// What the start's list says of `file` ("Changed strategies, kept on
// 2026-12-13 at 10:00:00").
QString keptFileTitle(const KeptFile& file);
// The text above the list.
QString keptWorkText();
// The question before a kept file is thrown away.
QString throwAwayQuestion(const KeptFile& file);

} // namespace tw
