#pragma once
// Kept work: what was not yet saved when the system ended the program (a
// logout, a shutdown, a kill). Changed strategies and a downloaded chain go to
// files of their own ("kept files"), never over the user's files or the
// shipped library, and every later start names each of them until the user
// deals with it: saves its work to a file of the user's, or throws it away.
//
// A kept file goes beside the settings when it can; when that folder cannot
// take it (a disk turned read-only, a quota) to the next of the user's folders
// that can, and last to the folder of the open strategies file and to a
// folder of the program's own in the temporary folder.
//
// A file is kept work because the program kept it, not because of its name:
// with every kept file the program writes a record (its path, kind, size and
// SHA-256) before the file has its name, so a file that has a name always has
// its record. A record goes to a folder of the program's own that lasts; where
// none takes it, beside the file; only a file in the temporary folder may have
// its record there too. A start reads the records, wherever the files lie, and
// a file whose bytes are no longer the ones recorded is the user's and no kept
// work. Nothing the end writes after the files (the settings) decides what a
// start names.
//
// Neither file needs a temporary copy: each has its name only once it holds
// all its bytes (platform::NewFile), every file and record of an end has its
// name before the first is synced, and a file whose sync fails goes to the
// next folder. The end holds each record (a lock) until its file is synced, so
// a start meanwhile leaves both alone.
//
// A kept file is deleted only by the user: thrown away from the start's list,
// or its work saved to a file of the user's. Even then it goes only while it
// still holds the recorded bytes, lies where the program keeps work and is
// named as the program names kept files. A kept file that a program opens is
// held by it (a lock on its record); another program neither names it nor
// throws it away meanwhile. Work dropped unsaved (a load, a download, Exit
// anyway, an end) leaves its kept file as it is, named at the next start.

#include "platform/FileWrite.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tw {

namespace marketdata {
class QuoteLines;
}
class StrategyTypeCollection;

// A kept file as its record tells it.
struct KeptFile {
    enum Kind { Strategies, Quotes };
    QString path;
    Kind kind = Strategies;
    QString ticker;  // of kept quotes
    // The strategies file the work was changes of (empty: an untitled
    // library); its folder is one of the places kept work may lie.
    QString library;
    QDateTime kept;  // when it was kept (UTC)
    qint64 size = -1;
    QByteArray sha256; // of the bytes kept, in hexadecimal
    QString record;    // the record's path
};

// ---- Where kept work goes ---------------------------------------------------

// The folders kept files go to, in the order they are tried: the settings'
// own ($XDG_CONFIG_HOME/tarnwell), then tarnwell in the user's data folder
// ($XDG_DATA_HOME) and in the user's state folder ($XDG_STATE_HOME), then the
// home folder; last the folder of the strategies file `libraryFile` (when the
// folder is the user's own) and the program's own folder in the temporary
// folder (the temporary folder itself where that one cannot be the user's).
QStringList keptFolders(const QString& libraryFile = QString());
// The first of them.
QString keptFolder();
// The program's own folder in the temporary folder ("tarnwell-<user id>",
// for the user only, never a link), made when `make` and missing; an empty
// text when it is not there or cannot be the user's own (a file, a link,
// another user's folder, one others may write to).
QString keptTemporaryFolder(bool make = false);
// The program's own folders that hold kept files: the three below the
// user's XDG folders and keptTemporaryFolder() where it is the user's own.
// Only these are ever swept.
QStringList ownKeptFolders();
// The folders of the records, in the order they are tried: "kept" in each of
// ownKeptFolders(). The last, in the temporary folder, takes only the
// records of files that lie there too.
QStringList keptRecordFolders();

// ---- Keeping --------------------------------------------------------------

// What an end by the system keeps.
struct UnsavedWork {
    // The changed strategies, or none.
    const StrategyTypeCollection* strategies = nullptr;
    // The open strategies file (empty: an untitled library): what the
    // strategies are changes of, and whose folder the work may go to.
    QString library;
    // The downloaded quote lines not saved, or none, and their ticker.
    const marketdata::QuoteLines* quotes = nullptr;
    QString ticker;
};

// The paths of the kept files written (empty for a part not kept).
struct KeptPaths {
    QString strategies;
    QString quotes;
    // Those of them that no record folder took: no start names them.
    QStringList unrecorded;
};

// Writes each part of `work` to a new file in the first of `folders` that
// takes it with its record (made when missing), named after `when`: "Unsaved
// strategies <date> <time>.stg" holds the strategies as a strategies file,
// "Unsaved quotes <date> <time> <ticker>.opt" the quote lines as Save options
// writes them. A record goes to the first of `recordFolders` that takes it,
// else beside its file; a file that would lie outside the temporary folder
// with its record only there goes to the next folder. A name that is taken
// gets a number: no existing file is ever written over. `failures` receives,
// for each folder that could not take a part, why.
KeptPaths writeKeptFiles(const UnsavedWork& work, const QStringList& folders, QStringList* failures = nullptr,
                         const QDateTime& when = QDateTime::currentDateTime(),
                         const QStringList& recordFolders = keptRecordFolders());

// Writes `work` to keptFolders(work.library); for a part that no folder could
// take, says so on the standard error stream and in the error log.
KeptPaths keepUnsavedWork(const UnsavedWork& work);

// ---- Finding ----------------------------------------------------------------

// The kept files a start names, oldest first: every recorded file that still
// holds its recorded bytes, is the user's, and no running program holds.
// Records beside their files are looked for in the folders kept files go
// to, and in those of `libraryFiles`.
QList<KeptFile> keptFiles(const QStringList& libraryFiles = {});
// Whether `path` is a kept file (recorded, its bytes as recorded), held or
// not; its record in `found`.
bool findKeptFile(const QString& path, KeptFile* found = nullptr);

// At a start, in ownKeptFolders() only: takes away records whose files are
// gone or changed (not those on a disk that is not there now), the files an
// end cut short left empty, and the partial copies of saves that killed
// programs left; a record found outside the lasting record folders moves
// into one. Files an earlier version kept (named by its settings `named`, or
// lying in the program's own folders) get records, once; one such empty file
// whose strategies are whole in a save's copy beside it takes that copy's
// bytes. Nothing outside those folders is touched, and nothing an end still
// writes.
void sweepKeptFolders(const QStringList& named = {}, const QStringList& libraryFiles = {});

// Deletes the kept file and its record, as the user asked. False, with a
// sentence for the user in `why`, when it does not: another running program
// holds it, it has changed since it was kept (its record then goes), it does
// not lie where the program keeps work, or it cannot be deleted.
bool throwAwayKept(const KeptFile& file, QString* why = nullptr);

// ---- Kept work in memory ------------------------------------------------------

// The one owner of the kept files whose work is open in this program, one of
// each kind: the panes tell it what happened to the work, and it alone
// decides what becomes of the files.
class KeptWork {
public:
    // The work of `kind` now in memory was read from `path`: a kept file is
    // open from now on (held here unless another program holds it), any
    // other file is the user's. True when `path` is kept work.
    bool readFrom(KeptFile::Kind kind, const QString& path);
    // The work of the file's kind now in memory is that of the kept `file`.
    void opened(const KeptFile& file);
    // The work of `kind` was saved to `path`, a file of the user's: the kept
    // file it came from has done its work and goes (while it holds the
    // recorded bytes). Saved onto the kept file itself, that file becomes the
    // user's: its record goes, the file stays.
    void savedTo(KeptFile::Kind kind, const QString& path);
    // The work of `kind` left memory unsaved (a load, a download, Exit
    // anyway, an end): its kept file stays, named at the next start.
    void dropped(KeptFile::Kind kind);
    // Whether the work of `kind` in memory comes from a kept file.
    bool isOpen(KeptFile::Kind kind) const { return !m_open.at(kind).file.path.isEmpty(); }
    // The kept file open for `kind` (an empty path for none).
    const KeptFile& file(KeptFile::Kind kind) const { return m_open.at(kind).file; }
    // An end by the system: keeps `work` as keepUnsavedWork does, except a
    // part whose bytes the kept file open for it still holds (that file is
    // named at the next start as it is), and lets the open files go.
    KeptPaths keepAtEnd(UnsavedWork work);

private:
    struct Open {
        KeptFile file;
        platform::FileLock lock; // on the record
    };
    std::array<Open, 2> m_open;
};

// ---- Texts --------------------------------------------------------------------

// What the start's list says of `file` ("Changed strategies of mine.stg, kept
// on 2026-12-13 at 10:00:00").
QString keptFileTitle(const KeptFile& file);
// The text above the list of `files`.
QString keptWorkText(const QList<KeptFile>& files);
// The question before a kept file is thrown away.
QString throwAwayQuestion(const KeptFile& file);

} // namespace tw
