// Strategy templates and the strategies file: exact bytes, reserved leg
// bytes, single-byte text, and the rejection of damaged files.
#include "model/StrategiesFile.h"
#include "platform/FileWrite.h"
#include "support/ErrorOf.h"
#include "support/FileSystemCalls.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

using namespace tw;

namespace {

// One group "Spreads" (description "é"), one strategy "Bull" without a
// description, two call legs: long at offset -1 and short at +2, class 3.
const QByteArray kGolden = QByteArray::fromHex(
    "01000000"
    "07000000" "53707265616473"
    "01000000" "e9"
    "01000000"
    "04000000" "42756c6c"
    "00000000"
    "02000000"
    "02000000" "02000000" "0000000000000000" "ffff" "0300" "0100"
    "02000000" "01000000" "0000000000000000" "0200" "0300" "0100");

// Builds in memory the library that kGolden holds, so that writing it can be compared byte for
// byte; the three numbers of each leg read back below as StrikePrice, ExpireDate and Quantity, in
// that order.
StrategyTypeCollection goldenLibrary()
{
    StrategyTypeCollection types;
    auto group = types.Add("Spreads", QStringLiteral("é"));
    auto bull = group->Strategies()->Add("Bull", "");
    bull->Params()->Add(LegKind::Call, LegPosition::Long, -1, 3, 1);
    bull->Params()->Add(LegKind::Call, LegPosition::Short, 2, 3, 1);
    return types;
}

// Parses into a fresh, empty collection, so the result holds only what the bytes hold; "test.stg"
// is the name the error descriptions would quote.
StrategyTypeCollection fromBytes(const QByteArray& bytes)
{
    StrategyTypeCollection types;
    appendStrategiesFromBytes(types, bytes, "test.stg");
    return types;
}

// `bytes` is taken by value, so kGolden itself is never changed; replace() overwrites exactly as
// many bytes as the hex gives, so the length stays the same. For example, patched(kGolden, 0,
// "02000000") changes only bytes 0 to 3.
QByteArray patched(QByteArray bytes, int offset, const char* hex)
{
    const QByteArray with = QByteArray::fromHex(hex);
    bytes.replace(offset, with.size(), with);
    return bytes;
}

} // namespace

TEST(StrategiesFile, WritesAndReadsTheExactBytes)
{
    // Checks both directions: writing the built library gives kGolden, and reading kGolden gives
    // that library back.
    EXPECT_EQ(strategiesToBytes(goldenLibrary()), kGolden);

    const StrategyTypeCollection types = fromBytes(kGolden);
    // Item() counts from 1, so Item(1) is the first group.
    ASSERT_EQ(types.Count(), 1);
    EXPECT_EQ(types.Item(1)->Caption(), QStringLiteral("Spreads"));
    EXPECT_EQ(types.Item(1)->Description(), QStringLiteral("é"));
    const auto& strategy = types.Item(1)->Strategies()->Item(1);
    EXPECT_EQ(strategy->Caption(), QStringLiteral("Bull"));
    ASSERT_EQ(strategy->Params()->Count(), 2);
    const auto& leg = strategy->Params()->Item(1);
    EXPECT_EQ(leg->ItemType(), LegKind::Call);
    EXPECT_EQ(leg->Position(), LegPosition::Long);
    EXPECT_EQ(leg->StrikePrice(), -1);
    EXPECT_EQ(leg->ExpireDate(), 3);
    EXPECT_EQ(leg->Quantity(), 1);
    // Writing what was read gives the same bytes, so reading drops nothing that writing needs.
    EXPECT_EQ(strategiesToBytes(types), kGolden);
}

TEST(StrategiesFile, EmptyLibrariesAndStrategiesWithoutLegs)
{
    // An empty library is four zero bytes, and those four bytes read back as no groups.
    EXPECT_EQ(strategiesToBytes(StrategyTypeCollection()), QByteArray(4, '\0'));
    EXPECT_EQ(fromBytes(QByteArray(4, '\0')).Count(), 0);

    // A strategy with no legs and a group with an empty description are still written in full.
    StrategyTypeCollection types;
    types.Add("G", "")->Strategies()->Add("S", "d");
    EXPECT_EQ(strategiesToBytes(types), QByteArray::fromHex("01000000 01000000 47 00000000 01000000"
                                                             "01000000 53 01000000 64 00000000"));
}

TEST(StrategiesFile, ReservedLegBytesAreKeptAsRead)
{
    // Eight bytes are overwritten at offset 48, where the check below finds the reserved bytes of
    // the first leg.
    const QByteArray withReserved = patched(kGolden, 48, "1122334455667788");
    const StrategyTypeCollection types = fromBytes(withReserved);
    const auto& leg = types.Item(1)->Strategies()->Item(1)->Params()->Item(1);
    EXPECT_EQ(leg->reservedBytes(), (StrategyItem::Reserved{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    // The bytes are written back as they were read, not zeroed.
    EXPECT_EQ(strategiesToBytes(types), withReserved);
}

TEST(StrategiesFile, LoadingAppendsAfterTheGroupsHeld)
{
    // A load adds its groups after the ones already held and does not replace them.
    StrategyTypeCollection types;
    types.Add("Mine", "");
    appendStrategiesFromBytes(types, kGolden, "more.stg");
    ASSERT_EQ(types.Count(), 2);
    EXPECT_EQ(types.Item(1)->Caption(), QStringLiteral("Mine"));
    EXPECT_EQ(types.Item(2)->Caption(), QStringLiteral("Spreads"));
}

TEST(StrategiesFile, DamagedContentIsRejectedAndChangesNothing)
{
    // Each variant overwrites one count or length in kGolden and keeps the file's length.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"negative group count", patched(kGolden, 0, "ffffffff")},
        {"huge group count", patched(kGolden, 0, "ffffff7f")},
        {"one group too many", patched(kGolden, 0, "02000000")},
        {"caption past the end", patched(kGolden, 4, "ffffff7f")},
        {"negative caption length", patched(kGolden, 4, "fbffffff")},
        {"negative strategy count", patched(kGolden, 20, "ffffffff")},
        {"huge leg count", patched(kGolden, 36, "e8030000")},
    };
    // A variant that is accepted fails the test. One that throws must give InvalidFileFormat and a
    // description that names the file.
    for (const auto& [what, bytes] : damaged) {
        StrategyTypeCollection types;
        types.Add("Mine", "");
        try {
            appendStrategiesFromBytes(types, bytes, "bad.stg");
            ADD_FAILURE() << what << ": accepted";
        } catch (const TwError& e) {
            EXPECT_EQ(e.number(), InvalidFileFormat) << what;
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("The strategies file \"bad.stg\" is damaged")))
                << what << ": " << e.description().toStdString();
        }
        // "Mine" stays the only group whether the load threw or not, so a rejected file adds no
        // partial group.
        EXPECT_EQ(types.Count(), 1) << what;
    }
}

TEST(StrategiesFile, EveryTruncationIsRejected)
{
    // Every prefix is tried, from zero bytes up to one byte short. Zero bytes are rejected even
    // though four zero bytes are a valid empty library.
    for (qsizetype size = 0; size < kGolden.size(); ++size) {
        StrategyTypeCollection types;
        EXPECT_EQ(test::errorNumberOf([&] { appendStrategiesFromBytes(types, kGolden.left(size), "cut.stg"); }),
                  InvalidFileFormat)
            << size;
        EXPECT_EQ(types.Count(), 0) << size;
    }
}

TEST(StrategiesFile, FilesOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.stg");
    writeStrategiesFile(goldenLibrary(), path);
    writeStrategiesFile(goldenLibrary(), path); // replaces, never appends
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kGolden);
    file.close();

    // readStrategiesFile returns a pointer to a new collection.
    auto types = readStrategiesFile(path);
    EXPECT_EQ(types->Count(), 1);
    // The same file appended again adds its group a second time: a caption that is already present
    // is no obstacle.
    appendStrategiesFile(*types, path);
    EXPECT_EQ(types->Count(), 2);

    EXPECT_EQ(test::errorNumberOf([&] { readStrategiesFile(dir.filePath("none.stg")); }), RunTime::FileNotFound);
    // A folder is told apart from a missing file.
    EXPECT_EQ(test::errorNumberOf([&] { readStrategiesFile(dir.path()); }), RunTime::PathFileAccess);
    EXPECT_EQ(test::errorNumberOf([&] { appendStrategiesFile(*types, dir.path()); }), RunTime::PathFileAccess);
    // A path inside folders that do not exist is reported as PermissionDenied, not as
    // FileNotFound.
    EXPECT_EQ(test::errorNumberOf([&] { writeStrategiesFile(*types, dir.filePath("no/such/folder/x.stg")); }),
              RunTime::PermissionDenied);

    QFile cut(dir.filePath("cut.stg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(kGolden.left(30));
    cut.close();
    // A file cut to 30 bytes is rejected like the truncations above, and the two groups already
    // held are left.
    EXPECT_EQ(test::errorNumberOf([&] { appendStrategiesFile(*types, cut.fileName()); }), InvalidFileFormat);
    EXPECT_EQ(types->Count(), 2);
}

// A save over a file read here writes only over the bytes it read (a copy
// of them with a new time is no change), or over those the user agreed to
// write over; a file that is gone is made anew, unless another program makes
// it first. Nothing read here: written over.
TEST(StrategiesFile, ASaveWritesOnlyOverTheBytesItRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib.stg");
    // The returned stamp stands for the bytes that were written; later saves pass it back as what
    // was read.
    const QByteArray stamp = writeStrategiesFile(goldenLibrary(), path);
    QFile f(path);
    // Only the modification time moves a day ahead. The save below still succeeds and returns the
    // same stamp, so the time is not part of the stamp.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)
                && f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    f.close();
    QByteArray found;
    EXPECT_EQ(writeStrategiesFileOver(goldenLibrary(), path, stamp, &found), stamp);
    // The bytes differ from kGolden in one byte only, at offset 8.
    const QByteArray other = patched(kGolden, 8, "54");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(other) == other.size());
    f.close();
    // The stamp no longer matches, so nothing is written: the result is empty and `found` gets the
    // stamp of the bytes on disk.
    EXPECT_TRUE(writeStrategiesFileOver(goldenLibrary(), path, stamp, &found).isEmpty());
    EXPECT_EQ(found, contentStamp(other));
    EXPECT_EQ(test::bytesOf(path), other);

    ASSERT_TRUE(f.remove());
    // With the file gone, a stamp that does not match does not stop the save: the file is made
    // anew.
    EXPECT_EQ(writeStrategiesFileOver(goldenLibrary(), path, contentStamp(other), &found), stamp);
    ASSERT_TRUE(f.remove());
    test::FileSystemCalls calls; // another program's save makes it while this one writes its copy
    calls.before(test::FsCall::SyncFile, [&] {
        calls.before(test::FsCall::SyncFile, nullptr);
        platform::replaceFile(path, other, nullptr);
    });
    found.clear();
    EXPECT_TRUE(writeStrategiesFileOver(goldenLibrary(), path, stamp, &found).isEmpty());
    EXPECT_EQ(found, contentStamp(other));
    EXPECT_EQ(test::bytesOf(path), other);
    // An empty stamp means nothing was read here, so the save writes over `other` and returns
    // kGolden's stamp.
    EXPECT_EQ(writeStrategiesFileOver(goldenLibrary(), path, QByteArray(), &found), stamp);

    // A file that is there but cannot be read is not gone: its bytes are
    // none read here, so the save asks and writes nothing. (Taken for gone,
    // it would try to make the file anew again and again: the third try's
    // sync fails, which ends that.)
    int syncs = 0;
    // From here on, opening lib.stg fails with EACCES, so the file exists but cannot be read.
    calls.fail(test::FsCall::Open, EACCES, QStringLiteral("/lib.stg"));
    // Counts the syncs. The third one fails with EIO, which would end the repeated tries the
    // comment above describes.
    calls.before(test::FsCall::SyncFile, [&] {
        if (++syncs == 3)
            calls.fail(test::FsCall::SyncFile, EIO);
    });
    found.clear();
    EXPECT_TRUE(writeStrategiesFileOver(goldenLibrary(), path, stamp, &found).isEmpty());
    EXPECT_FALSE(found.isEmpty());
    EXPECT_NE(found, stamp);
    // No sync happened at all, so no copy was made: the save gave up before writing anything.
    EXPECT_EQ(syncs, 0);
}

TEST(StrategyTemplates, InsertionRemovalAndFailures)
{
    StrategyCollection strategies;
    auto a = std::make_shared<Strategy>();
    auto b = std::make_shared<Strategy>();
    auto c = std::make_shared<Strategy>();
    strategies.InsertAfter(a, 7); // empty: appends whatever the position
    // Inserting after position Count() appends, giving a, c.
    strategies.InsertAfter(c, strategies.Count());
    // Inserting before position 2 puts b between them: a, b, c.
    strategies.InsertBefore(b, 2);
    ASSERT_EQ(strategies.Count(), 3);
    EXPECT_EQ(strategies.Item(1), a);
    EXPECT_EQ(strategies.Item(2), b);
    EXPECT_EQ(strategies.Item(3), c);
    // Removing the first item leaves b, c, so only two items remain.
    strategies.Remove(1);
    EXPECT_EQ(strategies.Item(1), b);
    // Inserting before position 3 of a two-item collection is refused with ComponentFailureNumber.
    EXPECT_EQ(test::errorNumberOf([&] { strategies.InsertBefore(a, 3); }), ComponentFailureNumber);
    strategies.Clear();
    // A second Clear() on an empty collection raises no error.
    strategies.Clear();
    EXPECT_EQ(strategies.Count(), 0);

    StrategyTypeCollection types;
    try {
        // On the empty group collection, InsertAfter at position 0 throws a TwError, and the
        // source and description of that error are checked.
        types.InsertAfter(std::make_shared<StrategyType>(), 0);
        FAIL() << "no error";
    } catch (const TwError& e) {
        EXPECT_EQ(e.source(), QStringLiteral("Tarnwell.StrategyTypeCollection.InsertAfter"));
        EXPECT_EQ(e.description(), QStringLiteral("StrategyTypeCollection component failure"));
    }
    ParamsCollection legs;
    auto leg = legs.Add(LegKind::Stock, LegPosition::Short, 0, 1, 100, "k");
    // The leg was added under "k" and is found by "K", so the lookup ignores case.
    EXPECT_EQ(legs.Item("K"), leg);
    // A leg made by Add() has reserved bytes that are all zero.
    EXPECT_EQ(leg->reservedBytes(), StrategyItem::Reserved{});
    // The collection holds one leg, so Item(2) is out of range and throws.
    EXPECT_EQ(test::errorNumberOf([&] { legs.Item(2); }), ComponentFailureNumber);
    EXPECT_EQ(test::errorNumberOf([&] { Strategy().setParams(nullptr); }), ComponentFailureNumber);
}
