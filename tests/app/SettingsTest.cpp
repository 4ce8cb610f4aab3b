/*
 * Tests CAppSettings, which keeps typed values under company, application and section paths in a
 * file read and written through RegistryStore. The fixture clears the settings and initialises one
 * instance before each test, and the tests inspect or plant values through RegistryStore directly.
 * Failures are checked in two ways: errorNumberOf catches a raised error number, and
 * ScriptedDialogs records the messages the user would see. The later tests add other instances,
 * SettingsBatch, child processes, size limits, and file-system calls that fail or are intercepted.
 * Together they check what is kept, what is dropped and how often the user is told.
 */
#include "app/CAppSettings.h"
#include "app/Convert.h"
#include "app/Tools.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolders.h"
#include "support/TestEnvironment.h"

#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "support/ChildProcess.h"
#include "support/ErrorOf.h"
#include "support/FileSizeLimit.h"
#include "support/FileSystemCalls.h"
#include "support/RenameWatch.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <sys/file.h>
#include <unistd.h>

using namespace tw;
using tw::test::errorNumberOf;
using platform::RegistryStore;
using platform::RegValue;
using platform::RegType;

namespace {

// The store file and its lock file: all a write leaves in the folder.
QStringList storeAndLock()
{
    // The lock file's name is the store file's name with ".lock" added, so the shorter store name
    // comes first, as a name sort lists them.
    const QString name = QFileInfo(RegistryStore().filePath()).fileName();
    return {name, name + QStringLiteral(".lock")};
}

// Each test gets a new instance over an emptied store, so no value saved by one test is seen by
// the next.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clearing comes before Init so that nothing read or written during Init meets values
        // left by an earlier test.
        test::environment().clearSettings();
        s.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    }
    // The instance every test body works with, initialised for company "Myrtova" and application
    // "Tarnwell".
    CAppSettings s;
};

} // namespace

TEST_F(Settings, RoundTripByType)
{
    const QString sec = QStringLiteral("Settings");
    // A value that was never saved returns the given default with the default's own type, for a
    // number and for text alike.
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Missing"), 42), QVariant(42));
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Missing"), QStringLiteral("x")), QVariant(QStringLiteral("x")));

    s.SaveSetting(sec, QStringLiteral("Int"), 1);
    s.SaveSetting(sec, QStringLiteral("Text"), QStringLiteral("1"));
    s.SaveSetting(sec, QStringLiteral("Half"), 2.5);
    s.SaveSetting(sec, QStringLiteral("Half2"), 3.5);
    s.SaveSetting(sec, QStringLiteral("Neg"), -7.5);
    s.SaveSetting(sec, QStringLiteral("Flag"), true);
    s.SaveSetting(sec, QStringLiteral("Empty"), QString());
    s.SaveSetting(sec, QStringLiteral("Day"), QDate(2004, 2, 21));
    s.SaveSetting(sec, QStringLiteral("Nothing"), QVariant());

    // The stored type wins over the default's type: an int saved is read as Int even with a
    // QString default, and the text "1" below stays a QString with an int default.
    const QVariant i = s.GetSetting(sec, QStringLiteral("Int"), QString());
    EXPECT_EQ(i.typeId(), QMetaType::Int);
    EXPECT_EQ(i.toInt(), 1);
    const QVariant t = s.GetSetting(sec, QStringLiteral("Text"), 0);
    EXPECT_EQ(t.typeId(), QMetaType::QString);
    EXPECT_EQ(t.toString(), QStringLiteral("1"));
    // Doubles are stored as 32-bit integers, rounding halves to even: 2.5 gives 2, 3.5 gives 4 and
    // -7.5 gives -8.
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Half"), 0).toInt(), 2);
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Half2"), 0).toInt(), 4);
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Neg"), 0).toInt(), -8);
    // A saved bool comes back as the text "True", not as a bool, whatever the default's type.
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Flag"), false), QVariant(QStringLiteral("True")));
    // An empty string is a stored value: it is read back empty rather than replaced by "default".
    const QVariant e = s.GetSetting(sec, QStringLiteral("Empty"), QStringLiteral("default"));
    EXPECT_EQ(e.typeId(), QMetaType::QString);
    EXPECT_TRUE(e.toString().isEmpty());
    // A date is stored as ISO text, so it is parsed back before it is compared.
    EXPECT_EQ(QDate::fromString(s.GetSetting(sec, QStringLiteral("Day"), QString()).toString(), Qt::ISODate),
              QDate(2004, 2, 21));
    // Saving an invalid QVariant stores a zero, so the default 5 is not returned.
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Nothing"), 5), QVariant(0));

    // Beyond 32 bits: refused, nothing stored.
    EXPECT_EQ(errorNumberOf([&] { s.SaveSetting(sec, QStringLiteral("Big"), 1e12); }),
              CAppSettings::ErrComponentFailure);
    // The refused save left no entry, so the default 9 comes back.
    EXPECT_EQ(s.GetSetting(sec, QStringLiteral("Big"), 9), QVariant(9));

    // The helpers convert what is stored: the text "1" reads as 1, the empty text falls back to 3,
    // and the text "True" reads as true.
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Int"), 0), 1);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Text"), 0), 1);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Empty"), 3), 3);
    EXPECT_TRUE(settingBool(s, sec, QStringLiteral("Flag"), false));
}

TEST_F(Settings, NamesIgnoreCaseAndSectionsNest)
{
    // The section holds a backslash, so "CC1" is nested under "Settings".
    s.SaveSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), 2);
    EXPECT_EQ(s.GetSetting(QStringLiteral("settings\\cc1"), QStringLiteral("AXISX"), 0).toInt(), 2);
    // A save under a name that differs only in case overwrites the existing value and keeps the
    // first spelling, which is why GetAllKeys still lists "AxisX".
    s.SaveSetting(QStringLiteral("SETTINGS\\cc1"), QStringLiteral("axisx"), 3);
    EXPECT_EQ(s.GetAllKeys(QStringLiteral("Settings\\CC1")), QStringList{QStringLiteral("AxisX")});
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), 0).toInt(), 3);
    // The section lives at Software\<company>\<application>\<section> in the store.
    EXPECT_TRUE(RegistryStore().keyExists(QStringLiteral("Software\\Myrtova\\Tarnwell\\Settings\\CC1")));

    // Another company's values are not ours.
    CAppSettings other;
    // A different company name gives a different path, so the value saved above is not found and
    // the default -1 comes back.
    other.Init(QStringLiteral("Other"), QStringLiteral("Tarnwell"));
    EXPECT_EQ(other.GetSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), -1).toInt(), -1);

    // The local-machine root is a separate tree.
    s.setRootKey(CAppSettings::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), -1).toInt(), -1);
    s.SaveSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), 9);
    s.setRootKey(CAppSettings::HKEY_CURRENT_USER);
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), -1).toInt(), 3);
}

TEST_F(Settings, ForeignValueTypesGiveTheDefault)
{
    RegistryStore store;
    // sectionPath gives the full store path of the section, so values planted directly land where
    // GetSetting looks.
    const QString path = s.sectionPath(QStringLiteral("Settings"));
    ASSERT_TRUE(store.setValue(path, QStringLiteral("Bin"), RegValue{RegType::Binary, {}, 0, QByteArray("\x01\x02", 2)}));
    ASSERT_TRUE(store.setValue(path, QStringLiteral("Exp"), RegValue{RegType::ExpandString, QStringLiteral("%HOME%"), 0, {}}));
    // Only the types the class writes itself are read; a binary value and an expandable string
    // both give the default 7.
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Bin"), 7), QVariant(7));
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Exp"), 7), QVariant(7));
}

TEST_F(Settings, DeleteAndValidation)
{
    s.SaveSetting(QStringLiteral("Volatility"), QStringLiteral("ABC"), QStringLiteral("35"));
    // Deleting is case-insensitive like reading, so "abc" removes "ABC".
    s.DeleteSetting(QStringLiteral("Volatility"), QStringLiteral("abc"));
    EXPECT_EQ(s.GetSetting(QStringLiteral("Volatility"), QStringLiteral("ABC"), QStringLiteral("50")),
              QVariant(QStringLiteral("50")));
    // Deleting a value that is no longer there raises ErrDeleteFailed instead of passing silently.
    EXPECT_EQ(errorNumberOf([&] { s.DeleteSetting(QStringLiteral("Volatility"), QStringLiteral("ABC")); }),
              CAppSettings::ErrDeleteFailed);
    // An empty name deletes the whole section, so listing its keys afterwards raises
    // ErrGetAllKeysFailed.
    s.DeleteSetting(QStringLiteral("Volatility"), QString());
    EXPECT_EQ(errorNumberOf([&] { s.GetAllKeys(QStringLiteral("Volatility")); }), CAppSettings::ErrGetAllKeysFailed);

    CAppSettings fresh;
    // Each invalid argument raises its own error number.
    EXPECT_EQ(errorNumberOf([&] { fresh.Init(QString(), QStringLiteral("App")); }), CAppSettings::ErrInvalidCompanyName);
    EXPECT_EQ(errorNumberOf([&] { fresh.Init(QStringLiteral("Co"), QString()); }), CAppSettings::ErrInvalidAppName);
    // The company name is stored before the application name is checked, so an Init that fails on
    // the application still leaves the company set.
    EXPECT_EQ(fresh.CompanyName(), QStringLiteral("Co")); // the company was stored first
    // A root other than the two named root constants is refused.
    EXPECT_EQ(errorNumberOf([&] { fresh.setRootKey(0x80000003u); }), CAppSettings::ErrInvalidRootKey);
    EXPECT_EQ(errorNumberOf([&] { fresh.setMainBranch(QString()); }), CAppSettings::ErrInvalidMainBranch);
}

TEST_F(Settings, DamagedFileIsKeptAsideAndToldOnce)
{
    test::ScriptedDialogs dialogs;
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 50);
    const QString file = RegistryStore().filePath();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    // Cutting the file to half its length damages it without removing it.
    f.resize(whole.size() / 2);
    f.close();

    // The first read meets the damage: defaults, and one message naming the
    // file and where it was kept, whole.
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 10).toInt(), 10);
    // The damaged file is kept beside the store under a name containing ".corrupt-", and exactly
    // one such copy is made.
    const QStringList kept = QDir(RegistryStore::folder()).entryList({QStringLiteral("*.corrupt-*")});
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = RegistryStore::folder() + QLatin1Char('/') + kept.first();
    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    // The kept copy holds the damaged bytes exactly as they were.
    EXPECT_EQ(keptFile.readAll(), whole.left(whole.size() / 2));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(file));
    EXPECT_TRUE(dialogs.messages[0].text.contains(keptPath));

    // After the damage, a save writes a fresh file that reads back normally, and no second message
    // is shown.
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 20);
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 10).toInt(), 20);
    EXPECT_EQ(dialogs.messages.size(), 1);

    // A damaged file that a write meets first is kept and told the same way.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Well-formed JSON whose "tree" is a list of numbers also counts as damaged, here met first by
    // a save.
    f.write("{\"root\":\"HKEY_CURRENT_USER\",\"tree\":[1,2]}");
    f.close();
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 1);
    // The value saved before the damage is gone, while the value saved after it reads back.
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 10).toInt(), 10);
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 0).toInt(), 1);
    // Each damaged file gets its own kept copy and its own message, which makes two of each.
    EXPECT_EQ(QDir(RegistryStore::folder()).entryList({QStringLiteral("*.corrupt-*")}).size(), 2);
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(Settings, UnwritableStoreIsToldOnceAndNeverRaises)
{
    test::ScriptedDialogs dialogs;
    // blockSettings makes the store unwritable for the saves that follow.
    ASSERT_TRUE(test::environment().blockSettings());
    const QString sec = QStringLiteral("Settings");
    // The saves of an exit, a chart window and a grid's column layout.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of five saves each, 50 saves in all, raise no error even though none of them
        // can be written.
        EXPECT_EQ(errorNumberOf([&] {
                      s.SaveSetting(sec, QStringLiteral("Interest"), QStringLiteral("5.5"));
                      s.SaveSetting(sec, QStringLiteral("SSD"), 3000.0 + i);
                      s.SaveSetting(sec, QStringLiteral("3dChartVisible"), true);
                      s.SaveSetting(QStringLiteral("Settings\\CC1"), QStringLiteral("AxisX"), 3);
                      s.SaveSetting(QStringLiteral("gdCalls"), QStringLiteral("Col1Width"), 900);
                  }),
                  0);
    }
    // The 50 failed saves produce a single message, which names the folder in native separators.
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(RegistryStore::folder()))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("will not be kept"))) << qPrintable(text);

    // The rest of the run's saves are dropped, but reads still read what
    // another writer stores.
    test::environment().clearSettings();
    // After the first failure this instance drops its saves, even once the store has been cleared,
    // so no file appears.
    s.SaveSetting(sec, QStringLiteral("Model"), 2);
    EXPECT_FALSE(QFile::exists(RegistryStore().filePath()));
    CAppSettings other;
    other.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    // A new instance that has not failed still writes, and the dropped instance reads that value;
    // the new instance's success adds no message.
    other.SaveSetting(sec, QStringLiteral("Model"), 1);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 1);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(Settings, AFullDiskKeepsTheWholeFileAndIsToldOnce)
{
    test::ScriptedDialogs dialogs;
    const QString sec = QStringLiteral("Settings");
    // Each value is a short phrase repeated 40 times, so 32 of them make a file of more than 20
    // KiB.
    const auto value = [](int i) { return QStringLiteral("value %1 ").arg(i).repeated(40); };
    for (int i = 0; i < 32; ++i)
        s.SaveSetting(sec, QStringLiteral("Key%1").arg(i), value(i));
    QFile file(RegistryStore().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    ASSERT_GT(whole.size(), 20 * 1024);
    {
        // The 12 KiB limit makes any rewrite of the file larger than the system allows.
        test::FileSizeLimit limit(12 * 1024);
        ASSERT_TRUE(limit.active());
        for (int i = 0; i < 3; ++i)
            s.SaveSetting(sec, QStringLiteral("Key%1").arg(i), QStringLiteral("changed"));
    }
    // Three refused saves produce one message, which gives the reason and ends by saying the run's
    // settings will not be kept.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Reason: The file would be larger than the system allows.")))
        << qPrintable(dialogs.messages[0].text);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral("You can go on working, but the settings of this run will not be kept.")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed rewrite leaves the old file byte for byte, and no temporary file is left behind
    // in the folder.
    EXPECT_EQ(file.readAll(), whole);
    EXPECT_EQ(QDir(RegistryStore::folder()).entryList(QDir::Files | QDir::Hidden), storeAndLock());

    // The next start reads every setting; one whose lock file cannot be
    // written is told the cause too.
    CAppSettings next;
    // A new instance reads every value of the untouched file.
    next.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    EXPECT_EQ(settingText(next, sec, QStringLiteral("Key0"), {}), value(0));
    EXPECT_EQ(settingText(next, sec, QStringLiteral("Key31"), {}), value(31));
    {
        // With a limit of 0, even the lock file cannot be written, so this instance gets its own
        // message and its change is not kept.
        test::FileSizeLimit limit(0);
        next.SaveSetting(sec, QStringLiteral("Key0"), QStringLiteral("changed"));
    }
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("Reason: The file would be larger")));
    EXPECT_EQ(settingText(next, sec, QStringLiteral("Key0"), {}), value(0));
}

// Stored texts whose numbers fall outside 32 bits read as the default, and no error is raised.
TEST_F(Settings, NumbersBeyond32BitsReadAsTheDefault)
{
    const QString sec = QStringLiteral("Settings");
    // "2147483647.5" rounds beyond the range.
    for (const char* text : {"99999999999", "-3e9", "1e300", "2147483647.5"}) {
        SCOPED_TRACE(text);
        const QString key = QLatin1String(text);
        s.SaveSetting(sec, key, key);
        EXPECT_EQ(errorNumberOf([&] {
                      EXPECT_EQ(settingInt(s, sec, key, 7), 7);
                      // A bool read takes the default, true or false, rather than a value derived
                      // from the number.
                      EXPECT_TRUE(settingBool(s, sec, key, true));
                      EXPECT_FALSE(settingBool(s, sec, key, false));
                      // Splitter positions and window places are read so and made whole.
                      EXPECT_EQ(toInt32(settingDouble(s, sec, key, 2400)), 2400);
                  }),
                  0);
    }
    // Both ends of the range are kept: 2147483647 saved as text and -2147483648 saved as a double.
    s.SaveSetting(sec, QStringLiteral("Max"), QStringLiteral("2147483647"));
    s.SaveSetting(sec, QStringLiteral("Min"), -2147483647.0 - 1.0);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Max"), 0), 2147483647);
    EXPECT_EQ(settingDouble(s, sec, QStringLiteral("Min"), 0), -2147483648.0);
}

// Values are not cached per instance: each read goes to the file, so two instances see each
// other's saves at once.
TEST_F(Settings, EveryReadSeesTheCurrentFile)
{
    CAppSettings second;
    second.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 1);
    EXPECT_EQ(second.GetSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 0).toInt(), 1);
    second.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 2);
    EXPECT_EQ(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 0).toInt(), 2);
}

using test::bytesOf;

TEST_F(Settings, ABatchReplacesTheFileOnceAndReadsSeeItsValues)
{
    test::ScriptedDialogs dialogs;
    const QString sec = QStringLiteral("Settings");
    CAppSettings other;
    other.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    const QString file = RegistryStore().filePath();
    // The snapshot withForeign holds the value "Foreign"; deleting it afterwards means only the
    // file write inside the batch below brings it back.
    other.SaveSetting(sec, QStringLiteral("Foreign"), 1);
    const QByteArray withForeign = bytesOf(file);
    other.DeleteSetting(sec, QStringLiteral("Foreign"));
    s.SaveSetting(sec, QStringLiteral("Gone"), QStringLiteral("x"));
    const QByteArray before = bytesOf(file);
    // RenameWatch records the files in the folder that are replaced by a rename.
    test::RenameWatch watch({RegistryStore::folder()});
    ASSERT_TRUE(watch.active());
    {
        SettingsBatch batch(s);
        s.SaveSetting(sec, QStringLiteral("Model"), 2);
        {
            // A nested batch does not write when it ends; only the outer one does.
            SettingsBatch nested(s); // joins the outer one
            for (int i = 1; i <= 20; ++i)
                s.SaveSetting(QStringLiteral("Settings\\CC%1").arg(i), QStringLiteral("AxisX"), i);
        }
        s.SaveSetting(sec, QStringLiteral("Model"), 3);
        s.DeleteSetting(sec, QStringLiteral("Gone"));
        // Nothing written yet, but every reader sees the values.
        EXPECT_TRUE(watch.renamed().isEmpty());
        EXPECT_EQ(bytesOf(file), before);
        // Held values are visible to another instance in the same process, and the deleted "Gone"
        // is already missing from GetAllKeys.
        EXPECT_EQ(settingInt(other, QStringLiteral("Settings\\CC20"), QStringLiteral("AxisX"), 0), 20);
        EXPECT_EQ(s.GetAllKeys(sec), QStringList{QStringLiteral("Model")});
        // Another program changes the file meanwhile: the batch's changes are
        // made to the file as it is when written.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting the file with the old snapshot stands for another program that writes while
        // the batch is open.
        f.write(withForeign);
        f.close();
    }
    // Ending the outer batch replaces the file by exactly one rename.
    EXPECT_EQ(watch.renamed(), QStringList{file});
    CAppSettings next;
    next.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    // The batch's changes are applied on top of the file as it stood at the write, so "Foreign"
    // from the other writer survives with them.
    EXPECT_EQ(settingInt(next, sec, QStringLiteral("Model"), 0), 3);
    EXPECT_EQ(settingInt(next, QStringLiteral("Settings\\CC7"), QStringLiteral("AxisX"), 0), 7);
    EXPECT_EQ(settingText(next, sec, QStringLiteral("Gone"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(settingInt(next, sec, QStringLiteral("Foreign"), 0), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Settings, ABatchCutShortByAFullDiskKeepsTheWholeFileAndIsToldOnce)
{
    test::ScriptedDialogs dialogs;
    const QString sec = QStringLiteral("Settings");
    const auto value = [](int i) { return QStringLiteral("value %1 ").arg(i).repeated(40); };
    for (int i = 0; i < 32; ++i)
        s.SaveSetting(sec, QStringLiteral("Key%1").arg(i), value(i));
    const QString file = RegistryStore().filePath();
    const QByteArray whole = bytesOf(file);
    ASSERT_GT(whole.size(), 20 * 1024);
    {
        // The batch holds the saves, so no message appears while it is open; the oversize write
        // and its message come when the batch ends.
        test::FileSizeLimit limit(12 * 1024);
        ASSERT_TRUE(limit.active());
        SettingsBatch batch(s);
        for (int i = 0; i < 3; ++i)
            s.SaveSetting(sec, QStringLiteral("Key%1").arg(i), QStringLiteral("changed"));
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("will not be kept")));
    // The failed batch write leaves the old bytes and no extra file in the folder.
    EXPECT_EQ(bytesOf(file), whole);
    EXPECT_EQ(QDir(RegistryStore::folder()).entryList(QDir::Files | QDir::Hidden), storeAndLock());
    // The held values went with the failed write; later writes are dropped.
    EXPECT_EQ(settingText(s, sec, QStringLiteral("Key0"), {}), value(0));
    s.SaveSetting(sec, QStringLiteral("Key1"), QStringLiteral("again"));
    EXPECT_EQ(bytesOf(file), whole);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// A write that reached the file but whose folder the disk could not sync is
// told once as what it is (during work and, in an end's words, at the exit):
// the settings are in the file. Later writes go on.
TEST_F(Settings, AWriteTheDiskCouldNotConfirmIsToldAsWhatItIsAndLaterWritesGoOn)
{
    test::ScriptedDialogs dialogs;
    const QString sec = QStringLiteral("Settings");
    s.SaveSetting(sec, QStringLiteral("Model"), 1);
    // The sync failure is keyed to the folder's canonical path.
    const QString folder = QFileInfo(RegistryStore::folder()).canonicalFilePath();
    // The message uses "\r\n" line breaks and names the folder in native separators.
    const QString told = QStringLiteral("Tarnwell saved its settings in the folder\r\n%1\r\nbut the disk could not "
                                        "confirm that they will survive a crash or a power loss.\r\nReason: "
                                        "Input/output error.")
                             .arg(QDir::toNativeSeparators(RegistryStore::folder()));
    {
        test::FileSystemCalls calls;
        // Only syncing the folder fails, with EIO, so the data reaches the file.
        calls.fail(test::FsCall::SyncFolder, EIO, folder);
        s.SaveSetting(sec, QStringLiteral("Model"), 2);
        s.SaveSetting(sec, QStringLiteral("Steps"), 50);
    }
    // Two saves that met the failure produce one message; during work it ends with the note that
    // the settings will be written again.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              (told + QStringLiteral("\r\n\r\nYou can go on working: Tarnwell writes its settings again when they "
                                     "change and at the exit."))
                  .toStdString());
    // Later saves keep writing, and both values read back.
    s.SaveSetting(sec, QStringLiteral("Model"), 3);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 3);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Steps"), 0), 50);

    CAppSettings ending;
    ending.Init(QStringLiteral("Myrtova"), QStringLiteral("Tarnwell"));
    // An instance marked as ending gets the message without the note about going on working.
    ending.setEnding(true);
    {
        test::FileSystemCalls calls;
        calls.fail(test::FsCall::SyncFolder, EIO, folder);
        // The save happens inside a batch, so the sync failure is met when the batch ends.
        SettingsBatch exit(ending);
        ending.SaveSetting(sec, QStringLiteral("Model"), 4);
    }
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text.toStdString(), told.toStdString());
    // The value of the ending instance reached the file, and the first instance reads it.
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 4);
}

// A relative XDG folder would move with the working folder: it counts as unset.
TEST_F(Settings, RelativeXdgFoldersCountAsUnset)
{
    // The temporary folder stands in as HOME, so the expected paths do not depend on the real home
    // folder.
    QTemporaryDir home;
    std::map<const char*, QByteArray> old;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        old[var] = qgetenv(var);
        // Only "HOME" starts with 'H', so it gets the temporary path and every XDG variable gets a
        // relative one.
        qputenv(var, var[0] == 'H' ? home.path().toLocal8Bit() : QByteArray("relative"));
    }
    const QStringList folders{RegistryStore::folder(), platform::userDataHome(), userStateFolder(), platform::userCacheHome()};
    // The old values are restored before anything is checked, so a failed expectation does not
    // leave the environment changed for later tests.
    for (const auto& [var, value] : old)
        qputenv(var, value);
    // Each relative variable is ignored, and its folder falls back to the usual place under HOME.
    EXPECT_EQ(folders, (QStringList{home.path() + "/.config/tarnwell/registry", home.path() + "/.local/share",
                                    home.path() + "/.local/state/tarnwell", home.path() + "/.cache"}))
        << qPrintable(folders.join(u' '));
}

namespace {

// The store path of the fixture's "Settings" section under the current-user root.
const QString kKey = QStringLiteral("Software\\Myrtova\\Tarnwell\\Settings");

// Another program that writes `values` values named after `prefix`, or
// (without a number) the value `prefix` for ever; it says "writing" first.
test::ChildProcess writer(const QString& prefix, int values = -1)
{
    // The child returns the number of failures, capped at 255 so that it fits an exit status; a
    // failed "writing" message counts as one.
    return test::ChildProcess([=](test::ChildProcess& self) {
        RegistryStore store;
        int failed = self.say("writing") ? 0 : 1;
        for (int i = 0; i != values; ++i)
            failed += store.setValue(kKey, values < 0 ? prefix : prefix + QString::number(i), RegValue::fromDWord(i)) ? 0 : 1;
        return std::min(failed, 255);
    });
}

} // namespace

// Two programs writing at once take turns: each writes the file as the other
// left it, and every value of both is kept.
TEST_F(Settings, TwoProgramsWritingAtOnceKeepEveryValue)
{
    test::ChildProcess first = writer(QStringLiteral("A"), 200);
    test::ChildProcess second = writer(QStringLiteral("B"), 200);
    // Both children must report "writing" before either is waited on, so their writes overlap.
    ASSERT_TRUE(first.hear() == "writing" && second.hear() == "writing");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    // 200 names from each child make 400, so neither child's writes lost the other's values.
    EXPECT_EQ(RegistryStore().valueNames(kKey).value_or(QStringList()).size(), 400);
}

// The lock is the system's: a program killed while it held it (its lock file
// left empty) keeps no writer out. A live holder makes a writer wait its
// turn: a second after it began (of the five it may wait) it has not given
// up, and it writes once the other lets go; one that keeps it all the while
// makes the settings of the run unkept.
TEST_F(Settings, AKilledHolderLeavesNoLockAndALiveOneKeepsTheWriterWaitingOrOut)
{
    test::ScriptedDialogs dialogs;
    const QString sec = QStringLiteral("Settings");
    ASSERT_TRUE(QDir().mkpath(RegistryStore::folder()));
    const QByteArray lock = QFile::encodeName(RegistryStore().filePath() + QStringLiteral(".lock"));
    // Opening the file and taking an exclusive flock returns the descriptor, or -1 on failure;
    // closing the descriptor releases the lock.
    const auto hold = [&lock] { // as a writer does
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
    };
    test::ChildProcess killed([&hold](test::ChildProcess& self) { // holds it, says so and waits to be killed
        if (hold() >= 0 && self.say("held"))
            ::pause();
        return 1;
    });
    ASSERT_EQ(killed.hear(), "held");
    // The kernel releases a flock when its holder dies, so the lock file left behind blocks
    // nothing, and the save succeeds without a message.
    killed.kill();
    s.SaveSetting(sec, QStringLiteral("Model"), 1);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A flock belongs to its own open of the file, so this lock blocks a writer in the same
    // process.
    int holder = hold(); // here, through an open of its own
    int ended[2];
    // The writing thread closes the pipe's write end when setValue returns, which makes the read
    // end ready.
    ASSERT_EQ(::pipe(ended), 0);
    bool written = false;
    std::thread writing([&] {
        written = RegistryStore().setValue(kKey, QStringLiteral("Model"), RegValue::fromDWord(2));
        ::close(ended[1]);
    });
    pollfd end{ended[0], POLLIN, 0};
    // poll returning 0 after 1000 ms means the writer was still waiting a second after it began.
    EXPECT_EQ(::poll(&end, 1, 1000), 0) << "the writer gave up while the lock was held";
    ::close(holder);
    writing.join();
    ::close(ended[0]);
    EXPECT_TRUE(written);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 2);

    // Held across the whole save, the lock makes the save give up: one message, and the value
    // stays 2.
    holder = hold();
    s.SaveSetting(sec, QStringLiteral("Model"), 3);
    ::close(holder);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Another program keeps the settings file locked")))
        << qPrintable(dialogs.messages[0].text);
    EXPECT_EQ(settingInt(s, sec, QStringLiteral("Model"), 0), 2);
}

// A read while another program replaces the file sees the settings, old or
// new, never none.
TEST_F(Settings, AReadWhileAnotherProgramWritesSeesTheSettings)
{
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 1);
    // Without a count, the child rewrites "Count" without end while the reads run.
    test::ChildProcess other = writer(QStringLiteral("Count"));
    ASSERT_EQ(other.hear(), "writing");
    int none = 0;
    for (int i = 0; i < 30000; ++i)
        none += RegistryStore().queryValue(kKey, QStringLiteral("Model")) ? 0 : 1;
    EXPECT_EQ(none, 0) << "of 30000 reads";
}

// A read opens the file and asks nothing about it first. Another program
// may replace the file by moving the old one away and giving the new one its
// name: a question about the file in between finds none, though an open a
// moment later reads the new one. Here the moment comes at any question.
TEST_F(Settings, AReadOpensTheFileAndAsksNothingFirst)
{
    // The file holding Model 2 is moved aside to ".next", then a new file holding Model 1 takes
    // the store's name.
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 2);
    const QByteArray file = QFile::encodeName(RegistryStore().filePath());
    const QByteArray next = file + ".next";
    ASSERT_EQ(::rename(file.constData(), next.constData()), 0);
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 1);
    test::FileSystemCalls calls;
    const QString store = QStringLiteral("/HKEY_CURRENT_USER.json");
    // Before the first question about the store file, the current file is moved to ".old", so a
    // read that asked first would find no file.
    calls.before(
        test::FsCall::Ask,
        [&] {
            // Each hook clears itself first, so it fires only once.
            calls.before(test::FsCall::Ask, nullptr);
            ::rename(file.constData(), (file + ".old").constData());
        },
        store);
    // Before the first open, the ".next" file is moved onto the store's name, as a replacement by
    // rename does.
    calls.before(
        test::FsCall::Open,
        [&] {
            calls.before(test::FsCall::Open, nullptr);
            ::rename(next.constData(), file.constData());
        },
        store);
    const auto model = RegistryStore().queryValue(kKey, QStringLiteral("Model"));
    ASSERT_TRUE(model.has_value());
    // Reading 2 shows the open found the moved-in file, with no question asked about the file
    // before it.
    EXPECT_EQ(model->dword, 2);
}

// A file that is there but cannot be read gives the defaults and is never
// written over (every setting in it would be lost): the user is told why.
TEST_F(Settings, AFileThatCannotBeReadIsNeverWrittenOver)
{
    test::ScriptedDialogs dialogs;
    s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Model"), 2);
    const QByteArray before = bytesOf(RegistryStore().filePath());
    {
        test::FileSystemCalls calls;
        // Opens of the store file fail with EACCES, so the file exists but cannot be read.
        calls.fail(test::FsCall::Open, EACCES, QStringLiteral("/HKEY_CURRENT_USER.json"));
        // An unreadable file gives the default 7, and the save that follows is not written over
        // it.
        EXPECT_EQ(settingInt(s, QStringLiteral("Settings"), QStringLiteral("Model"), 7), 7);
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("Steps"), 50);
    }
    // The file still holds exactly the bytes it had before, and one message gives the reason: no
    // permission.
    EXPECT_EQ(bytesOf(RegistryStore().filePath()), before);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("The settings file cannot be read: you have no permission")));
}
