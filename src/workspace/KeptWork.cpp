#include "workspace/KeptWork.h"

#include "app/CErrorHandler.h"
#include "app/Tools.h"
#include "app/TwError.h"
#include "marketdata/QuoteTable.h"
#include "model/StrategiesFile.h"
#include "platform/FileWrite.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"
#include "workspace/LibraryEdits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <list>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace tw {

namespace {

const QString kStrategiesPattern = QStringLiteral("Unsaved strategies *.stg");
const QString kQuotesPattern = QStringLiteral("Unsaved quotes *.opt");
const QString kRecordSuffix = QStringLiteral(".kept");
// A record beside its file: "." and the file's name and the suffix.
const QString kBesidePattern = QStringLiteral(".Unsaved *.kept");
// The first line of a record an earlier version wrote (lines of
// "key=value"); records are JSON objects now, whose "format" says so.
const QByteArray kLineRecordHeading = QByteArrayLiteral("Tarnwell kept work");
const QString kRecordFormat = QStringLiteral("Tarnwell kept work");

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

// Whether `name` is one the program gives a kept file of `kind`:
// "Unsaved strategies 2026-12-13 10-00-00.stg", "Unsaved quotes 2026-12-13
// 10-00-00 ZYX (2).opt".
bool isKeptFileName(const QString& name, KeptFile::Kind kind)
{
    static const QRegularExpression strategies(
        QStringLiteral("^Unsaved strategies \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( \\(\\d+\\))?\\.stg$"));
    static const QRegularExpression quotes(
        QStringLiteral("^Unsaved quotes \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d( [\\w.-]{1,24})?( \\(\\d+\\))?\\.opt$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return (kind == KeptFile::Quotes ? quotes : strategies).match(name).hasMatch();
}

// `folders` each in its clean form, each once.
QStringList cleaned(QStringList folders)
{
    for (QString& f : folders)
        f = QDir::cleanPath(f);
    folders.removeDuplicates();
    return folders;
}

// The program's folders below the user's XDG folders, which last: the
// settings' own, and tarnwell in the data and in the state folder.
QStringList xdgKeptFolders()
{
    return {QFileInfo(platform::RegistryStore::folder()).path(), platform::userDataHome() + QStringLiteral("/tarnwell"),
            userStateFolder()};
}

QString temporaryFolderPath()
{
    return QDir::cleanPath(QDir::tempPath() + QStringLiteral("/tarnwell-") + QString::number(::geteuid()));
}

// Whether `path` lies in the temporary folder, which a reboot may empty.
bool inTemporaryFolder(const QString& path)
{
    const QString temp = QDir::cleanPath(QDir::tempPath());
    const QString clean = QDir::cleanPath(path);
    return clean == temp || clean.startsWith(temp + u'/');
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

// The record of the kept file at `path` when it lies beside it.
QString besideRecordPath(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(u'.' + info.fileName() + kRecordSuffix);
}

// ---- Records ------------------------------------------------------------

struct Record {
    KeptFile file;
    // Whether the record names the library (an earlier version's did not,
    // and its files are known by their names alone).
    bool knowsLibrary = false;
};

// `knowsLibrary`: false for a file an earlier version kept, whose library is
// not known.
QByteArray recordBytes(const KeptFile& file, bool knowsLibrary = true)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), kRecordFormat);
    o.insert(QStringLiteral("path"), file.path);
    o.insert(QStringLiteral("kind"), file.kind == KeptFile::Quotes ? QStringLiteral("quotes") : QStringLiteral("strategies"));
    if (!file.ticker.isEmpty())
        o.insert(QStringLiteral("ticker"), file.ticker);
    if (knowsLibrary)
        o.insert(QStringLiteral("library"), file.library);
    o.insert(QStringLiteral("size"), file.size);
    o.insert(QStringLiteral("sha256"), QString::fromLatin1(file.sha256));
    o.insert(QStringLiteral("kept"), file.kept.toString(Qt::ISODateWithMs));
    return QJsonDocument(o).toJson();
}

// An earlier version's record: "key=value" lines under its heading.
void readLineRecord(const QByteArray& bytes, Record& record)
{
    for (const QByteArray& line : bytes.split('\n')) {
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
            record.file.size = value.toLongLong();
        else if (key == "sha256")
            record.file.sha256 = value;
        else if (key == "kept")
            record.file.kept = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
    }
}

bool readRecord(const QString& recordPath, Record& record)
{
    QFile f(recordPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(64 * 1024);
    record = Record();
    record.file.record = recordPath;
    if (bytes.startsWith(kLineRecordHeading + '\n')) {
        readLineRecord(bytes, record);
    } else {
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        if (o.value(QStringLiteral("format")).toString() != kRecordFormat)
            return false;
        record.file.path = o.value(QStringLiteral("path")).toString();
        record.file.kind =
            o.value(QStringLiteral("kind")).toString() == QLatin1String("quotes") ? KeptFile::Quotes : KeptFile::Strategies;
        record.file.ticker = o.value(QStringLiteral("ticker")).toString();
        record.file.library = o.value(QStringLiteral("library")).toString();
        record.knowsLibrary = o.contains(QStringLiteral("library"));
        record.file.size = o.value(QStringLiteral("size")).toInteger(-1);
        record.file.sha256 = o.value(QStringLiteral("sha256")).toString().toLatin1();
        record.file.kept = QDateTime::fromString(o.value(QStringLiteral("kept")).toString(), Qt::ISODateWithMs);
    }
    if (!QFileInfo(record.file.path).isAbsolute())
        return false;
    record.file.path = QDir::cleanPath(record.file.path);
    return record.file.size >= 0 && !record.file.sha256.isEmpty();
}

// Whether a missing `path` may lie on a disk that is not there now: its
// nearest folder that is there is empty (a mount point with nothing mounted)
// or one where removable disks are mounted.
bool mayBeOnAbsentDisk(const QString& path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).path();
    for (const QLatin1String mounts : {QLatin1String("/media"), QLatin1String("/mnt"), QLatin1String("/run/media")}) {
        if (folder == mounts || folder.startsWith(mounts + u'/'))
            return true;
    }
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// What the file named by a record is now.
enum class FileState { Whole, Gone, CutShort, Changed, OnAbsentDisk };

FileState stateOf(const KeptFile& file)
{
    struct stat st {};
    if (::lstat(encoded(file.path).constData(), &st) != 0) {
        if (errno != ENOENT)
            return FileState::Changed;
        if (QFileInfo(QFileInfo(file.path).absolutePath()).isDir())
            return FileState::Gone;
        return mayBeOnAbsentDisk(file.path) ? FileState::OnAbsentDisk : FileState::Gone;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return FileState::Changed;
    if (st.st_size == 0 && file.size > 0)
        return FileState::CutShort;
    if (st.st_size != file.size)
        return FileState::Changed;
    const int fd = ::open(encoded(file.path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return FileState::Changed;
    }
    return digest(f.readAll()) == file.sha256 ? FileState::Whole : FileState::Changed;
}

// The folders kept files may lie in, whatever the library: those they go
// to, with the program's own folder in the temporary folder only where it
// is the user's.
QStringList fixedKeptFolders()
{
    QStringList folders = keptFolders();
    const QString ownTemporary = temporaryFolderPath();
    if (keptTemporaryFolder().isEmpty())
        folders.removeAll(ownTemporary);
    return folders;
}

// Whether the program may delete the file of `record`: named as it names
// kept files, in one of the places it keeps them (those of the library the
// record names among them).
bool liesWhereKeptWorkLies(const Record& record)
{
    const QFileInfo info(record.file.path);
    if (!isKeptFileName(info.fileName(), record.file.kind))
        return false;
    if (!record.knowsLibrary)
        return true;
    QStringList places = fixedKeptFolders();
    if (!record.file.library.isEmpty())
        places.append(QDir::cleanPath(QFileInfo(record.file.library).absolutePath()));
    return places.contains(QDir::cleanPath(info.absolutePath()));
}

// Whether a running program holds the record (has its file open, or is
// still writing it).
bool isHeld(const QString& recordPath)
{
    const int fd = ::open(encoded(recordPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The folders where records may lie beside their files: those kept files go
// to, and those of `libraryFiles`.
QStringList besideFolders(const QStringList& libraryFiles)
{
    QStringList folders = fixedKeptFolders();
    for (const QString& library : libraryFiles) {
        if (!library.isEmpty())
            folders.append(QDir::cleanPath(QFileInfo(library).absolutePath()));
    }
    folders.removeDuplicates();
    return folders;
}

// The folder in the temporary folder where a record beside its file has a
// pointer (a link to it), so that every start finds it until a reboot, also
// one that knows nothing of the file's folder (a library's); empty when there
// is none.
QString pointerFolder()
{
    const QString temporary = keptTemporaryFolder();
    return temporary.isEmpty() ? QString() : temporary + QStringLiteral("/kept");
}

// Whether `info` is a record beside its file.
bool isBesideRecord(const QFileInfo& info)
{
    return info.fileName().startsWith(QLatin1String(".Unsaved ")) && info.fileName().endsWith(kRecordSuffix)
           && info.isFile() && !info.isSymLink() && ownedByUser(info);
}

// The pointers in pointerFolder(), with the records they lead to (an empty
// path for one that leads to no record).
QList<std::pair<QString, QString>> pointers()
{
    QList<std::pair<QString, QString>> found;
    const QString folder = pointerFolder();
    if (folder.isEmpty())
        return found;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QLatin1Char('*') + kRecordSuffix}, QDir::AllEntries | QDir::System)) {
        if (!info.isSymLink())
            continue;
        const QFileInfo target(info.symLinkTarget());
        found.append({info.absoluteFilePath(), isBesideRecord(target) ? target.absoluteFilePath() : QString()});
    }
    return found;
}

// Leaves a pointer to the record `recordPath`, which lies beside its file
// (best effort: the record is whole without it).
void pointTo(const QString& recordPath)
{
    keptTemporaryFolder(true);
    const QString folder = pointerFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    for (int n = 1; n < 1000; ++n) {
        const QString name = QFileInfo(recordPath).fileName().mid(1).chopped(kRecordSuffix.size());
        if (QFile::link(recordPath, numberedPath(folder, name, n, kRecordSuffix)))
            return;
    }
}

// Every record in the record folders, beside the files in `besideFolders`
// and where pointers lead, in no order, each once.
QList<Record> allRecords(const QStringList& besides)
{
    QList<Record> records;
    QStringList seen;
    const auto readFolder = [&](const QString& folder, const QString& pattern) {
        const QDir dir(folder);
        const QFileInfoList found =
            dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
        for (const QFileInfo& info : found) {
            Record record;
            const QString path = info.canonicalFilePath();
            if (!seen.contains(path) && info.isFile() && ownedByUser(info) && readRecord(info.absoluteFilePath(), record)) {
                seen.append(path);
                records.append(record);
            }
        }
    };
    for (const QString& folder : keptRecordFolders())
        readFolder(folder, QLatin1Char('*') + kRecordSuffix);
    for (const QString& folder : besides)
        readFolder(folder, kBesidePattern);
    for (const auto& [pointer, recordPath] : pointers()) {
        Record record;
        const QString path = QFileInfo(recordPath).canonicalFilePath();
        if (!recordPath.isEmpty() && !seen.contains(path) && readRecord(recordPath, record)) {
            seen.append(path);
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

// The record folders that last (not in the temporary folder).
QStringList lastingRecordFolders()
{
    QStringList folders = keptRecordFolders();
    folders.erase(std::remove_if(folders.begin(), folders.end(), inTemporaryFolder), folders.end());
    return folders;
}

// Makes a record in the first of `folders` that takes it, held until the
// caller syncs it; its path, or empty.
QString createRecord(platform::NewFile& made, const QStringList& folders, const QString& name, const QByteArray& bytes)
{
    for (const QString& folder : folders) {
        if (!prepareFolder(folder))
            continue;
        for (int n = 1; n < 1000; ++n) {
            const QString recordPath = numberedPath(folder, name, n, kRecordSuffix);
            const int error = made.create(recordPath, bytes, 0600, true);
            if (error == 0)
                return recordPath;
            if (error != EEXIST)
                break;
        }
    }
    return {};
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
    // Where its record may go, in order: a folder of records (numbered
    // names), or beside the file (one name).
    struct Target {
        QString folder;
        bool beside = false;
    };
    QList<Target> targets;
    qsizetype target = 0; // the next one to try
};

void dropRecord(Part& part)
{
    if (!part.recordPath.isEmpty())
        removeRecord(part.recordPath);
    part.record.reset();
    part.recordPath.clear();
}

// Names the record of `part`, kept at `path`, at the first of its targets
// from its next one that takes it. The record is held until it is synced.
bool placeRecord(Part& part, const QString& path)
{
    dropRecord(part);
    part.file.path = path;
    const QByteArray bytes = recordBytes(part.file);
    for (; part.target < part.targets.size(); ++part.target) {
        const Part::Target& target = part.targets.at(part.target);
        auto record = std::make_unique<platform::NewFile>();
        QString recordPath;
        if (target.beside) {
            if (record->create(besideRecordPath(path), bytes, 0600, true) == 0) {
                recordPath = besideRecordPath(path);
                pointTo(recordPath);
            }
        } else {
            recordPath = createRecord(*record, {target.folder}, QFileInfo(path).fileName(), bytes);
        }
        if (!recordPath.isEmpty()) {
            part.record = std::move(record);
            part.recordPath = recordPath;
            return true;
        }
    }
    return false;
}

// Gives `part` a name in the first folder from its next one that takes it
// with a record, the record named first: a kept file never has a name
// without one. A file outside the temporary folder never has its record
// only there, where a reboot would take it; only in the temporary folder
// is a file kept without a record, when nothing else can be done.
bool place(Part& part, const QStringList& folders, const QStringList& recordFolders, QStringList& failures)
{
    for (; part.folder < folders.size(); ++part.folder) {
        const QString& folder = folders.at(part.folder);
        const bool temporary = inTemporaryFolder(folder);
        QString why;
        if (!prepareFolder(folder)) {
            why = QStringLiteral("the folder cannot be made");
        } else {
            part.targets.clear();
            for (const QString& records : recordFolders) {
                if (temporary || !inTemporaryFolder(records))
                    part.targets.append({records, false});
            }
            // Beside the file, before the temporary folder's records.
            const auto firstTemporary = std::find_if(part.targets.begin(), part.targets.end(),
                                                     [](const Part::Target& t) { return inTemporaryFolder(t.folder); });
            part.targets.insert(firstTemporary, {folder, true});
            // In a folder others may write to (the temporary folder), for
            // the user's eyes only.
            const unsigned mode = QFileInfo(folder).permissions().testFlag(QFileDevice::WriteOther) ? 0600 : 0666;
            for (int n = 1; n < 1000 && why.isEmpty(); ++n) {
                const QString path = numberedPath(folder, part.base, n, part.suffix);
                if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                    continue;
                part.target = 0;
                if (!placeRecord(part, path) && !temporary) {
                    why = QStringLiteral("no folder can take the record that names it");
                    break;
                }
                const int error = part.newFile.create(path, part.bytes, mode, true);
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

// Makes the record of a kept file durable; a target whose sync fails passes
// it to the next one.
void syncRecord(Part& part)
{
    while (part.record != nullptr) {
        if (part.record->sync() == 0)
            return;
        part.record.reset(); // its file was taken away by the failed sync
        part.recordPath.clear();
        ++part.target;
        if (!placeRecord(part, *part.path))
            return;
        // Held anew: synced at the next turn.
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

// Makes the record of a file in a lasting folder last too: a copy goes to the
// first lasting record folder that takes it, and the record it had goes.
void moveToLastingFolder(const Record& record)
{
    if (inTemporaryFolder(record.file.path) || lastingRecordFolders().contains(QFileInfo(record.file.record).path()))
        return;
    platform::NewFile made;
    const QString moved =
        createRecord(made, lastingRecordFolders(), QFileInfo(record.file.path).fileName(),
                     recordBytes(record.file, record.knowsLibrary));
    if (!moved.isEmpty() && made.sync() == 0)
        removeRecord(record.file.record);
}

// Records the file an earlier version kept at `path`, which holds no record.
void adoptEarlierFile(const QFileInfo& info)
{
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return;
    KeptFile file;
    const QByteArray bytes = f.readAll();
    file.path = info.absoluteFilePath();
    file.kind = info.suffix().compare(QLatin1String("opt"), Qt::CaseInsensitive) == 0 ? KeptFile::Quotes
                                                                                      : KeptFile::Strategies;
    if (file.kind == KeptFile::Quotes) {
        // "Unsaved quotes <date> <time> <ticker>.opt"
        const QStringList words = info.completeBaseName().split(u' ');
        if (words.size() > 4)
            file.ticker = words.mid(4).join(u' ');
    }
    file.kept = info.lastModified().toUTC();
    file.size = bytes.size();
    file.sha256 = digest(bytes);
    platform::NewFile made;
    const QStringList folders = inTemporaryFolder(file.path) ? keptRecordFolders() : lastingRecordFolders();
    if (!createRecord(made, folders, info.fileName(), recordBytes(file, false)).isEmpty())
        made.sync();
}

// Reads the record at `recordPath` again and checks that it still names
// `file`.
bool rereadRecord(const KeptFile& file, Record& record)
{
    return readRecord(file.record, record) && record.file.path == file.path;
}

} // namespace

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
    QStringList folders = xdgKeptFolders();
    // The one in the temporary folder only where it is the user's own: never
    // one another user made, or a link to elsewhere.
    const QString temporary = keptTemporaryFolder();
    if (!temporary.isEmpty())
        folders.append(temporary);
    return cleaned(folders);
}

QStringList keptRecordFolders()
{
    QStringList folders = ownKeptFolders();
    for (QString& f : folders)
        f += QStringLiteral("/kept");
    return folders;
}

QStringList keptFolders(const QString& libraryFile)
{
    QStringList folders = xdgKeptFolders() << QDir::homePath();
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
    return cleaned(folders);
}

QString keptFolder()
{
    return keptFolders().constFirst();
}

KeptPaths writeKeptFiles(const UnsavedWork& work, const QStringList& folders, QStringList* failures,
                         const QDateTime& when, const QStringList& recordFolders)
{
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    KeptPaths kept;
    std::list<Part> parts;
    const auto add = [&](const QString& base, const QString& suffix, const QByteArray& bytes, KeptFile::Kind kind,
                         QString* path) {
        Part& part = parts.emplace_back();
        part.base = base;
        part.suffix = suffix;
        part.bytes = bytes;
        part.file.kind = kind;
        part.file.kept = when.toUTC();
        part.file.library = work.library.isEmpty() ? QString() : QFileInfo(work.library).absoluteFilePath();
        part.file.size = bytes.size();
        part.file.sha256 = digest(bytes);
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
            const int error = part.newFile.sync();
            if (error == 0) {
                syncRecord(part);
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

KeptPaths keepUnsavedWork(const UnsavedWork& work)
{
    QStringList failures;
    const KeptPaths kept = writeKeptFiles(work, keptFolders(work.library), &failures);
    for (const QString& path : {kept.strategies, kept.quotes}) {
        if (!path.isEmpty())
            errorHandler().WriteTrace(QStringLiteral("Kept in a file of its own: ") + path);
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
                             "no folder could take the file (%2).")
                  .arg(lost.join(QStringLiteral(" and ")), failures.join(QStringLiteral("; ")));
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    errorHandler().appendToErrorLog(CErrorHandler::timeStamp() + QStringLiteral("\r\n\t") + text
                                    + QStringLiteral("\r\n"));
    return kept;
}

QList<KeptFile> keptFiles(const QStringList& libraryFiles)
{
    QList<KeptFile> files;
    QStringList paths;
    QList<Record> records = allRecords(besideFolders(libraryFiles));
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.file.kept, a.file.kind, a.file.path) < std::tie(b.file.kept, b.file.kind, b.file.path);
    });
    for (const Record& record : std::as_const(records)) {
        // One file under two spellings of its path is named once.
        const QString canonical = QFileInfo(record.file.path).canonicalFilePath();
        if (paths.contains(canonical) || isHeld(record.file.record) || stateOf(record.file) != FileState::Whole)
            continue;
        paths.append(canonical);
        files.append(record.file);
    }
    return files;
}

bool findKeptFile(const QString& path, KeptFile* found)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    for (const Record& record : allRecords(besideFolders({path}))) {
        if (QFileInfo(record.file.path).canonicalFilePath() == wanted && stateOf(record.file) == FileState::Whole) {
            if (found != nullptr)
                *found = record.file;
            return true;
        }
    }
    return false;
}

bool throwAwayKept(const KeptFile& file, QString* why)
{
    const QString shown = QDir::toNativeSeparators(file.path);
    const auto refuse = [why](const QString& text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    // Held while it goes: no other program opens it meanwhile, and one that
    // has it open keeps it.
    platform::FileLock hold;
    const int held = hold.take(file.record, std::chrono::milliseconds(0));
    if (held == EWOULDBLOCK)
        return refuse(QStringLiteral("\"%1\" is open in another Tarnwell, so it is not thrown away. Save or leave the "
                                     "work there first.")
                          .arg(shown));
    Record record;
    if (held != 0 || !rereadRecord(file, record))
        return refuse(QStringLiteral("\"%1\" is no longer kept work (another Tarnwell dealt with it), so it is left as "
                                     "it is.")
                          .arg(shown));
    switch (stateOf(record.file)) {
    case FileState::Whole:
        break;
    case FileState::Gone:
        removeRecord(record.file.record);
        return true;
    default:
        removeRecord(record.file.record);
        return refuse(QStringLiteral("\"%1\" has changed since it was kept: it is no longer kept work and is left as "
                                     "it is.")
                          .arg(shown));
    }
    if (!liesWhereKeptWorkLies(record))
        return refuse(QStringLiteral("\"%1\" does not lie where Tarnwell keeps work, so it is left as it is.").arg(shown));
    if (::unlink(encoded(file.path).constData()) != 0 && errno != ENOENT)
        return refuse(QStringLiteral("\"%1\" cannot be deleted: %2.").arg(shown, platform::writeFailureText(errno)));
    removeRecord(record.file.record);
    return true;
}

void sweepKeptFolders(const QStringList& named, const QStringList& libraryFiles)
{
    // Records of files that are gone (not those on a disk that is not there
    // now), changed, or cut short by an end; a record held is an end's
    // still writing, or a program's that has its file open. The files of
    // the records that stay are `recorded`.
    QStringList recorded;
    for (const Record& record : allRecords(besideFolders(libraryFiles))) {
        const QString canonical = QFileInfo(record.file.path).canonicalFilePath();
        if (isHeld(record.file.record)) {
            recorded.append(canonical);
            continue;
        }
        switch (stateOf(record.file)) {
        case FileState::Whole:
            moveToLastingFolder(record);
            recorded.append(canonical);
            continue;
        case FileState::OnAbsentDisk:
            continue;
        case FileState::CutShort:
            if (liesWhereKeptWorkLies(record))
                ::unlink(encoded(record.file.path).constData());
            break;
        case FileState::Gone:
        case FileState::Changed:
            break;
        }
        removeRecord(record.file.record);
    }

    // What an earlier version kept carries no record: once, the files its
    // settings name and those in the program's own folders get one.
    const QStringList own = ownKeptFolders();
    const QString firstRecords = keptRecordFolders().constFirst();
    const bool adopt = !QFileInfo::exists(firstRecords);
    const auto adoptOnce = [&recorded](const QFileInfo& info) {
        if (info.isFile() && !info.isSymLink() && info.size() > 0 && ownedByUser(info)
            && !recorded.contains(info.canonicalFilePath())) {
            adoptEarlierFile(info);
            recorded.append(info.canonicalFilePath());
        }
    };
    for (const QString& folder : own) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Names an end of an earlier version cut short before its bytes were
        // in them; never a file a record names (an end may be writing it).
        QFileInfoList empty;
        for (const QFileInfo& info :
             dir.entryInfoList({kStrategiesPattern, kQuotesPattern}, QDir::Files | QDir::NoSymLinks, QDir::Time)) {
            if (recorded.contains(info.canonicalFilePath()) || !ownedByUser(info))
                continue;
            if (info.size() == 0)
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
        for (const QFileInfo& info : std::as_const(empty)) {
            const KeptFile::Kind kind = info.suffix() == QLatin1String("opt") ? KeptFile::Quotes : KeptFile::Strategies;
            if (isKeptFileName(info.fileName(), kind))
                QFile::remove(info.absoluteFilePath());
        }
        platform::removeSaveLeftovers(folder);
    }
    if (adopt) {
        for (const QString& path : named) {
            if (!path.isEmpty())
                adoptOnce(QFileInfo(path));
        }
        QDir().mkpath(firstRecords);
    }
    // Pointers whose records moved or went.
    for (const auto& [pointer, recordPath] : pointers()) {
        if (recordPath.isEmpty())
            QFile::remove(pointer);
    }
}

bool KeptWork::readFrom(KeptFile::Kind kind, const QString& path)
{
    KeptFile found;
    if (findKeptFile(path, &found) && found.kind == kind) {
        opened(found);
        return true;
    }
    dropped(kind);
    return false;
}

void KeptWork::opened(const KeptFile& file)
{
    Open& open = m_open.at(file.kind);
    // Read again from the file it holds: it stays held.
    if (open.lock.held() && open.file.record == file.record)
        return;
    dropped(file.kind);
    open.file = file;
    // Another program that holds it keeps it: this one only reads its work.
    open.lock.take(file.record, std::chrono::milliseconds(0));
}

void KeptWork::savedTo(KeptFile::Kind kind, const QString& path)
{
    Open& open = m_open.at(kind);
    Record record;
    if (open.lock.held() && rereadRecord(open.file, record)) {
        if (sameFile(path, open.file.path)) {
            // Saved onto itself: the user's file now.
            removeRecord(record.file.record);
        } else if (stateOf(record.file) == FileState::Whole && liesWhereKeptWorkLies(record)) {
            ::unlink(encoded(record.file.path).constData());
            removeRecord(record.file.record);
        }
    }
    dropped(kind);
}

void KeptWork::dropped(KeptFile::Kind kind)
{
    Open& open = m_open.at(kind);
    open.lock.release();
    open.file = KeptFile();
}

KeptPaths KeptWork::keepAtEnd(UnsavedWork work)
{
    const auto stillHeld = [this](KeptFile::Kind kind, const QByteArray& bytes) {
        const KeptFile& file = m_open.at(kind).file;
        return isOpen(kind) && file.sha256 == digest(bytes) && stateOf(file) == FileState::Whole;
    };
    if (work.strategies != nullptr) {
        if (stillHeld(KeptFile::Strategies, strategiesToBytes(*work.strategies)))
            work.strategies = nullptr;
        else if (isOpen(KeptFile::Strategies))
            work.library = file(KeptFile::Strategies).library; // changes of the library the kept ones were
    }
    if (work.quotes != nullptr && stillHeld(KeptFile::Quotes, work.quotes->fileBytes()))
        work.quotes = nullptr;
    KeptPaths kept;
    if (work.strategies != nullptr || (work.quotes != nullptr && !work.quotes->isEmpty()))
        kept = keepUnsavedWork(work);
    dropped(KeptFile::Strategies);
    dropped(KeptFile::Quotes);
    return kept;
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
    if (file.library.isEmpty())
        return QStringLiteral("Changed strategies, %1").arg(when);
    return QStringLiteral("Changed strategies of %1, %2").arg(QFileInfo(file.library).fileName(), when);
}

QString keptWorkText(const QList<KeptFile>& files)
{
    const bool strategies =
        std::any_of(files.begin(), files.end(), [](const KeptFile& f) { return f.kind == KeptFile::Strategies; });
    const bool quotes = std::any_of(files.begin(), files.end(), [](const KeptFile& f) { return f.kind == KeptFile::Quotes; });
    const QString yours = strategies && quotes ? QStringLiteral("your strategies and option files are")
                          : strategies         ? QStringLiteral("your strategies file is")
                                               : QStringLiteral("your option files are");
    return QStringLiteral("Tarnwell was ended from outside (a logout, a shutdown or a kill) before this work was "
                          "saved, and kept it in the files below.\n\nOpen brings it back as work not yet saved: save "
                          "it under a name of your own (%1 not changed until you do). Later, or work opened and left "
                          "without saving, is named again at the next start.")
        .arg(yours);
}

QString throwAwayQuestion(const KeptFile& file)
{
    return QStringLiteral("Throw away the %1 kept in\n%2\n\nThe file is deleted; this cannot be undone.")
        .arg(file.kind == KeptFile::Quotes ? QStringLiteral("downloaded quotes") : QStringLiteral("changed strategies"),
             QDir::toNativeSeparators(file.path));
}

} // namespace tw
