#include "workspace/StrategiesRecovery.h"

#include "app/CErrorHandler.h"
#include "app/Tools.h"
#include "app/TwError.h"
#include "marketdata/QuoteTable.h"
#include "model/StrategiesFile.h"
#include "platform/FileWrite.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <list>
#include <tuple>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

const QString kStrategiesPattern = QStringLiteral("Unsaved strategies *.stg");
const QString kQuotesPattern = QStringLiteral("Unsaved quotes *.opt");
const QString kRecordSuffix = QStringLiteral(".kept");
const QByteArray kRecordHeading = QByteArrayLiteral("Tarnwell kept work");

bool ownedByUser(const QFileInfo& info)
{
    return info.ownerId() == ::geteuid();
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// A ticker as part of a file name: letters, digits, "-", "_" and "." kept,
// anything else (a "/", a blank) made "_".
QString safeTicker(const QString& ticker)
{
    QString safe = ticker.left(24);
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    return safe;
}

QString temporaryFolderPath()
{
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/tarnwell-") + QString::number(::geteuid()));
}

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The `n`th name tried for a file in `folder`: "<base><suffix>", then
// "<base> (2)<suffix>" and on.
QString numberedPath(const QString& folder, const QString& base, int n, const QString& suffix)
{
    return QDir(folder).filePath(base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + suffix);
}

// ---- Records ------------------------------------------------------------

struct Record {
    KeptFile file;
    qint64 size = -1;
    QByteArray sha256;
};

QByteArray recordBytes(const KeptFile& file, const QByteArray& bytes)
{
    QByteArray text = kRecordHeading + '\n';
    text += "path=" + file.path.toUtf8() + '\n';
    text += QByteArray("kind=") + (file.kind == KeptFile::Quotes ? "quotes" : "strategies") + '\n';
    if (!file.ticker.isEmpty())
        text += "ticker=" + file.ticker.toUtf8() + '\n';
    text += "size=" + QByteArray::number(bytes.size()) + '\n';
    text += "sha256=" + digest(bytes) + '\n';
    text += "kept=" + file.kept.toString(Qt::ISODateWithMs).toUtf8() + '\n';
    return text;
}

bool readRecord(const QString& recordPath, Record& record)
{
    QFile f(recordPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.read(64 * 1024).split('\n');
    if (lines.value(0) != kRecordHeading)
        return false;
    record = Record();
    record.file.record = recordPath;
    for (const QByteArray& line : lines) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "path")
            record.file.path = QString::fromUtf8(value);
        else if (key == "kind")
            record.file.kind = value == "quotes" ? KeptFile::Quotes : KeptFile::Strategies;
        else if (key == "ticker")
            record.file.ticker = QString::fromUtf8(value);
        else if (key == "size")
            record.size = value.toLongLong();
        else if (key == "sha256")
            record.sha256 = value;
        else if (key == "kept")
            record.file.kept = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    }
    return QFileInfo(record.file.path).isAbsolute() && record.size >= 0 && !record.sha256.isEmpty();
}

// What the file named by a record is now.
enum class FileState { Whole, Gone, CutShort, Changed };

FileState stateOf(const Record& record)
{
    const QFileInfo info(record.file.path);
    if (!info.exists() && !info.isSymLink())
        return info.dir().exists() ? FileState::Gone : FileState::Changed; // a folder not there now (a disk)
    if (!info.isFile() || info.isSymLink() || !ownedByUser(info))
        return FileState::Changed;
    if (info.size() == 0 && record.size > 0)
        return FileState::CutShort;
    if (info.size() != record.size)
        return FileState::Changed;
    QFile f(record.file.path);
    if (!f.open(QIODevice::ReadOnly))
        return FileState::Changed;
    return digest(f.readAll()) == record.sha256 ? FileState::Whole : FileState::Changed;
}

// Whether a running program holds the record (has its file open).
bool isHeld(const QString& recordPath)
{
    const int fd = ::open(encoded(recordPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Every record in the record folders, in no order.
QList<Record> allRecords()
{
    QList<Record> records;
    for (const QString& folder : keptRecordFolders()) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList({QLatin1Char('*') + kRecordSuffix}, QDir::Files)) {
            Record record;
            if (ownedByUser(info) && readRecord(info.absoluteFilePath(), record))
                records.append(record);
        }
    }
    return records;
}

void removeRecord(const QString& recordPath)
{
    ::unlink(encoded(recordPath).constData());
}

// Makes `folder` for a file to go in: the program's folder in the temporary
// folder only as the user's private one.
bool prepareFolder(const QString& folder)
{
    const QString temporary = temporaryFolderPath();
    if (folder == temporary || folder.startsWith(temporary + u'/')) {
        if (keptTemporaryFolder(true).isEmpty())
            return false;
    }
    return QDir().mkpath(folder);
}

// ---- Writing -------------------------------------------------------------

// One file of an end: its name without number and suffix, its bytes, where it
// went, and its record.
struct Part {
    QString base;
    QString suffix;
    QByteArray bytes;
    KeptFile file;
    QString* path = nullptr;
    platform::NewFile newFile;
    qsizetype folder = 0; // the next folder to try
    std::unique_ptr<platform::NewFile> record;
    QString recordPath;
    qsizetype recordFolder = 0; // the next record folder to try
};

void dropRecord(Part& part)
{
    if (!part.recordPath.isEmpty())
        removeRecord(part.recordPath);
    part.record.reset();
    part.recordPath.clear();
}

// Names the record of `part` as kept at `path`, in the first record folder
// from its next one that takes it.
bool placeRecord(Part& part, const QString& path, const QStringList& recordFolders)
{
    dropRecord(part);
    part.file.path = path;
    const QByteArray bytes = recordBytes(part.file, part.bytes);
    const QString name = QFileInfo(path).fileName();
    for (; part.recordFolder < recordFolders.size(); ++part.recordFolder) {
        const QString& folder = recordFolders.at(part.recordFolder);
        if (!prepareFolder(folder))
            continue;
        for (int n = 1; n < 1000; ++n) {
            const QString recordPath = numberedPath(folder, name, n, kRecordSuffix);
            auto record = std::make_unique<platform::NewFile>();
            const int error = record->create(recordPath, bytes, 0600);
            if (error == 0) {
                part.record = std::move(record);
                part.recordPath = recordPath;
                return true;
            }
            if (error != EEXIST)
                break;
        }
    }
    return false;
}

// Gives `part` a name in the first folder from its next one that takes it,
// its record named first: a kept file never has a name without a record.
bool place(Part& part, const QStringList& folders, const QStringList& recordFolders, QStringList& failures)
{
    for (; part.folder < folders.size(); ++part.folder) {
        const QString& folder = folders.at(part.folder);
        QString why;
        if (!prepareFolder(folder)) {
            why = QStringLiteral("the folder cannot be made");
        } else {
            // In a folder others may write to (the temporary folder), for
            // the user's eyes only.
            const unsigned mode = QFileInfo(folder).permissions().testFlag(QFileDevice::WriteOther) ? 0600 : 0666;
            for (int n = 1; n < 1000 && why.isEmpty(); ++n) {
                const QString path = numberedPath(folder, part.base, n, part.suffix);
                if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                    continue;
                part.recordFolder = 0;
                placeRecord(part, path, recordFolders);
                const int error = part.newFile.create(path, part.bytes, mode);
                if (error == 0) {
                    *part.path = path;
                    return true;
                }
                dropRecord(part);
                if (error != EEXIST)
                    why = platform::writeFailureText(error);
            }
            if (why.isEmpty())
                why = QStringLiteral("every name is taken");
        }
        const QString failure = QDir::toNativeSeparators(folder) + QStringLiteral(": ") + why;
        if (!failures.contains(failure))
            failures.append(failure);
    }
    return false;
}

// Makes the record of a kept file durable; a record folder whose sync fails
// passes it to the next one.
void syncRecord(Part& part, const QStringList& recordFolders)
{
    while (part.record != nullptr) {
        if (part.record->sync() == 0)
            return;
        part.record.reset(); // its file was taken away by the failed sync
        part.recordPath.clear();
        ++part.recordFolder;
        if (!placeRecord(part, *part.path, recordFolders))
            return;
    }
}

bool holdsStrategies(const QByteArray& bytes)
{
    StrategyTypeCollection read;
    try {
        appendStrategiesFromBytes(read, bytes, QString());
    } catch (...) {
        return false;
    }
    return read.Count() > 0;
}

// Records the file an earlier version kept at `path`, which holds no record.
void adoptEarlierFile(const QFileInfo& info)
{
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    Part part;
    part.bytes = bytes;
    part.file.kind = info.suffix().compare(QLatin1String("opt"), Qt::CaseInsensitive) == 0 ? KeptFile::Quotes
                                                                                           : KeptFile::Strategies;
    if (part.file.kind == KeptFile::Quotes) {
        // "Unsaved quotes <date> <time> <ticker>.opt"
        const QStringList words = info.completeBaseName().split(u' ');
        if (words.size() > 4)
            part.file.ticker = words.mid(4).join(u' ');
    }
    part.file.kept = info.lastModified().toUTC();
    QString path = info.absoluteFilePath();
    part.path = &path;
    if (placeRecord(part, path, keptRecordFolders()))
        syncRecord(part, keptRecordFolders());
}

} // namespace

int (*keptSyncHookForTests)(const QString& path) = nullptr;

QString keptTemporaryFolder(bool make)
{
    const QString path = temporaryFolderPath();
    const QByteArray name = encoded(path);
    if (make && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return path;
}

QStringList ownKeptFolders()
{
    QStringList folders{QFileInfo(platform::RegistryStore::folder()).path(),
                        platform::userDataHome() + QStringLiteral("/tarnwell"), userStateFolder(),
                        temporaryFolderPath()};
    for (QString& f : folders)
        f = QDir::cleanPath(f);
    folders.removeDuplicates();
    return folders;
}

QStringList keptRecordFolders()
{
    QStringList folders = ownKeptFolders();
    for (QString& f : folders)
        f += QStringLiteral("/kept");
    return folders;
}

QStringList recoveryFolders(const QString& libraryFile)
{
    const QStringList own = ownKeptFolders();
    QStringList folders = own.mid(0, 3);
    folders.append(QDir::homePath());
    // Never the folder of a library that is not the user's (the shipped one
    // beside an installed program).
    if (!libraryFile.isEmpty()) {
        const QFileInfo library(QFileInfo(libraryFile).absolutePath());
        if (library.isDir() && ownedByUser(library))
            folders.append(library.absoluteFilePath());
    }
    folders.append(temporaryFolderPath());
    // Where that one cannot be the user's own (another user made it), the
    // temporary folder itself, the file readable by the user only.
    folders.append(QDir::tempPath());
    for (QString& f : folders)
        f = QDir::cleanPath(f);
    folders.removeDuplicates();
    return folders;
}

QString recoveryFolder()
{
    return recoveryFolders().constFirst();
}

KeptWork writeRecoveryFiles(const UnsavedWork& work, const QStringList& folders, QStringList* failures,
                            const QDateTime& when, const QStringList& recordFolders)
{
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    KeptWork kept;
    std::list<Part> parts;
    const auto add = [&](const QString& base, const QString& suffix, const QByteArray& bytes, KeptFile::Kind kind,
                         QString* path) {
        Part& part = parts.emplace_back();
        part.base = base;
        part.suffix = suffix;
        part.bytes = bytes;
        part.file.kind = kind;
        part.file.kept = when.toUTC();
        part.path = path;
        return &part;
    };
    if (work.strategies != nullptr)
        add(QStringLiteral("Unsaved strategies ") + stamp, QStringLiteral(".stg"), strategiesToBytes(*work.strategies),
            KeptFile::Strategies, &kept.strategies);
    if (work.quotes != nullptr && !work.quotes->isEmpty()) {
        const QString ticker = safeTicker(work.ticker);
        add(QStringLiteral("Unsaved quotes ") + stamp + (ticker.isEmpty() ? QString() : u' ' + ticker),
            QStringLiteral(".opt"), work.quotes->fileBytes(), KeptFile::Quotes, &kept.quotes)
            ->file.ticker = work.ticker;
    }
    QStringList failed;
    // Every file and record has its name, with all its bytes, before the
    // first waits for the disk: an end cut short during a slow sync keeps
    // them all.
    for (Part& part : parts)
        place(part, folders, recordFolders, failed);
    for (Part& part : parts) {
        while (!part.path->isEmpty()) {
            const int injected = keptSyncHookForTests != nullptr ? keptSyncHookForTests(*part.path) : 0;
            int error = part.newFile.sync();
            if (error == 0 && injected != 0) {
                ::unlink(encoded(*part.path).constData());
                error = injected;
            }
            if (error == 0) {
                syncRecord(part, recordFolders);
                break;
            }
            // The file is gone with its bytes: its record goes too, and the
            // next folder is tried.
            failed.append(QDir::toNativeSeparators(folders.at(part.folder)) + QStringLiteral(": ")
                          + platform::writeFailureText(error));
            dropRecord(part);
            part.path->clear();
            ++part.folder;
            place(part, folders, recordFolders, failed);
        }
        if (!part.path->isEmpty() && part.record == nullptr) {
            kept.unrecorded.append(*part.path);
            failed.append(QStringLiteral("%1: kept, but no folder could take its record, so no start will name it")
                              .arg(QDir::toNativeSeparators(*part.path)));
        }
    }
    if (failures != nullptr)
        *failures += failed;
    return kept;
}

KeptWork keepUnsavedWork(const UnsavedWork& work, const QString& libraryFile)
{
    QStringList failures;
    const KeptWork kept = writeRecoveryFiles(work, recoveryFolders(libraryFile), &failures);
    for (const QString& path : {kept.strategies, kept.quotes}) {
        if (!path.isEmpty())
            errorHandler().WriteTrace(QStringLiteral("Kept in a recovery file: ") + path);
    }
    QStringList lost;
    if (work.strategies != nullptr && kept.strategies.isEmpty())
        lost.append(QStringLiteral("the changed strategies"));
    if (work.quotes != nullptr && !work.quotes->isEmpty() && kept.quotes.isEmpty())
        lost.append(QStringLiteral("the downloaded quotes"));
    if (failures.isEmpty())
        return kept;
    // A folder passed over is for the trace; work lost, or kept where no
    // start will name it, is told on stderr and in the error log.
    if (lost.isEmpty() && kept.unrecorded.isEmpty()) {
        errorHandler().WriteTrace(QStringLiteral("Kept work passed over: ") + failures.join(QStringLiteral("; ")));
        return kept;
    }
    const QString text =
        lost.isEmpty()
            ? QStringLiteral("Tarnwell was ended from outside and kept the unsaved work, but could not record all of it "
                             "(%1).")
                  .arg(failures.join(QStringLiteral("; ")))
            : QStringLiteral("Tarnwell was ended from outside and could not keep %1: "
                             "no folder could take the recovery file (%2).")
                  .arg(lost.join(QStringLiteral(" and ")), failures.join(QStringLiteral("; ")));
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    errorHandler().appendToErrorLog(CErrorHandler::timeStamp() + QStringLiteral("\r\n\t") + text
                                    + QStringLiteral("\r\n"));
    return kept;
}

QList<KeptFile> keptFiles()
{
    QList<KeptFile> files;
    QStringList paths;
    QList<Record> records = allRecords();
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.file.kept, a.file.kind, a.file.path) < std::tie(b.file.kept, b.file.kind, b.file.path);
    });
    for (const Record& record : std::as_const(records)) {
        if (paths.contains(record.file.path) || isHeld(record.file.record) || stateOf(record) != FileState::Whole)
            continue;
        paths.append(record.file.path);
        files.append(record.file);
    }
    return files;
}

bool isKeptFile(const QString& path, KeptFile* found)
{
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const Record& record : allRecords()) {
        if (QFileInfo(record.file.path).absoluteFilePath() == wanted && stateOf(record) == FileState::Whole) {
            if (found != nullptr)
                *found = record.file;
            return true;
        }
    }
    return false;
}

bool throwAwayKept(const KeptFile& file, QString* why)
{
    if (::unlink(encoded(file.path).constData()) != 0 && errno != ENOENT) {
        if (why != nullptr)
            *why = platform::writeFailureText(errno);
        return false;
    }
    removeRecord(file.record);
    return true;
}

void sweepRecoveryFolders(const QStringList& named)
{
    // Records of files that are gone, or that an end cut short; a record of a
    // file the user has changed since is no record of kept work any more. The
    // files of the records that stay are `recorded`.
    QStringList recorded;
    for (const Record& record : allRecords()) {
        bool stays = true;
        if (!isHeld(record.file.record)) {
            switch (stateOf(record)) {
            case FileState::Whole:
                break;
            case FileState::CutShort:
                ::unlink(encoded(record.file.path).constData());
                stays = false;
                break;
            case FileState::Gone:
            case FileState::Changed:
                stays = !QFileInfo(record.file.path).dir().exists();
                break;
            }
        }
        if (stays)
            recorded.append(record.file.path);
        else
            removeRecord(record.file.record);
    }

    // What an earlier version kept carries no record: once, the files its
    // settings name and those in the program's own folders get one.
    const QStringList own = ownKeptFolders();
    const QString firstRecords = keptRecordFolders().constFirst();
    const bool adopt = !QFileInfo::exists(firstRecords);
    const auto adoptOnce = [&recorded](const QFileInfo& info) {
        if (info.isFile() && info.size() > 0 && ownedByUser(info) && !recorded.contains(info.absoluteFilePath())) {
            adoptEarlierFile(info);
            recorded.append(info.absoluteFilePath());
        }
    };
    for (const QString& folder : own) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Names an end cut short took before its bytes were in them.
        QFileInfoList empty;
        for (const QFileInfo& info : dir.entryInfoList({kStrategiesPattern, kQuotesPattern}, QDir::Files, QDir::Time)) {
            if (info.size() == 0 && ownedByUser(info))
                empty.append(info);
            else if (adopt)
                adoptOnce(info);
        }
        // An earlier version wrote its file through a save's copy: the newest
        // empty strategies file may have its bytes in one beside it.
        const auto emptyStrategies = std::find_if(empty.begin(), empty.end(),
                                                  [](const QFileInfo& f) { return f.suffix() == QLatin1String("stg"); });
        if (emptyStrategies != empty.end()) {
            const platform::LeftoverAdoption adoption =
                platform::adoptSaveLeftover(folder, holdsStrategies, emptyStrategies->absoluteFilePath());
            if (!adoption.adopted && adoption.error != 0) {
                // The copy holds the strategies but could not take the name:
                // both stay, for a later start to try again.
                errorHandler().WriteTrace(QStringLiteral("Kept strategies left in a save's copy in %1: %2")
                                              .arg(folder, platform::writeFailureText(adoption.error)));
                continue;
            }
            if (adoption.adopted) {
                adoptOnce(QFileInfo(emptyStrategies->absoluteFilePath()));
                empty.erase(emptyStrategies);
            }
        }
        for (const QFileInfo& info : std::as_const(empty))
            QFile::remove(info.absoluteFilePath());
        platform::removeSaveLeftovers(folder);
    }
    if (adopt) {
        for (const QString& path : named) {
            if (!path.isEmpty())
                adoptOnce(QFileInfo(path));
        }
        QDir().mkpath(firstRecords);
    }
}

bool KeptHold::take(const KeptFile& file)
{
    release();
    m_file = file;
    return m_lock.take(file.record, std::chrono::milliseconds(0)) == 0;
}

void KeptHold::dispose()
{
    if (m_lock.held()) {
        ::unlink(encoded(m_file.path).constData());
        removeRecord(m_file.record);
    }
    release();
}

void KeptHold::replaceWith(const KeptFile* file)
{
    if (file != nullptr && m_lock.held() && file->path == m_file.path)
        return;
    dispose();
    if (file != nullptr)
        take(*file);
}

void KeptHold::release()
{
    m_lock.release();
    m_file = KeptFile();
}

QString keptFileTitle(const KeptFile& file)
{
    const QDateTime local = file.kept.toLocalTime();
    const QString when = QStringLiteral("kept on %1 at %2")
                             .arg(local.toString(QStringLiteral("yyyy-MM-dd")), local.toString(QStringLiteral("hh:mm:ss")));
    if (file.kind == KeptFile::Quotes) {
        return file.ticker.isEmpty() ? QStringLiteral("Downloaded quotes, %1").arg(when)
                                     : QStringLiteral("Downloaded quotes of %1, %2").arg(file.ticker, when);
    }
    return QStringLiteral("Changed strategies, %1").arg(when);
}

QString keptWorkText()
{
    return QStringLiteral("Tarnwell was ended from outside (a logout, a shutdown or a kill) before this work was "
                          "saved, and kept it in the files below.\n\nOpen brings it back as work not yet saved: save "
                          "it under a name of your own (your strategies file is not changed until you do). Later "
                          "names it again at the next start.");
}

QString throwAwayQuestion(const KeptFile& file)
{
    return QStringLiteral("Throw away the %1 kept in\n%2\n\nThe file is deleted; this cannot be undone.")
        .arg(file.kind == KeptFile::Quotes ? QStringLiteral("downloaded quotes") : QStringLiteral("changed strategies"),
             QDir::toNativeSeparators(file.path));
}

} // namespace tw
