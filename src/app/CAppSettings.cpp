/*
 * Reads and writes the program's settings through platform::RegistryStore, opening a fresh store
 * for each call on the chosen root key, with every section under main branch, company and
 * application name. Each write hands its outcome to written(), which shows at most one "not kept"
 * and one "unconfirmed" message, plus a note whenever that store put a damaged file aside. Once a
 * write has failed, m_notKept makes later saves do nothing. SettingsBatch brackets a run of writes
 * between beginBatch and endBatch on the same root. The setting* helpers turn what GetSetting
 * returns into typed values and fall back to the caller's default.
 */
#include "app/CAppSettings.h"

#include "app/Convert.h"
#include "app/Dialogs.h"
#include "app/TwError.h"
#include "platform/RegistryStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace tw {

namespace {
QString source() { return serviceSource(QStringLiteral("CAppSettings")); }

[[noreturn]] void raise(int32_t number, const char* text)
{
    throw TwError(number, source(), QString::fromLatin1(text));
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A reason in words as the start of a sentence.
QString reasonText(const QString& reason)
{
    // An empty reason reads as "unknown", so why[0] below always has a character to change.
    QString why = reason.isEmpty() ? QStringLiteral("unknown") : reason;
    why[0] = why[0].toUpper();
    return why;
}

void tellNotKept(const QString& reason, bool ending)
{
    // At the exit there is no more work to go on with.
    const QString consequence = ending ? QStringLiteral("The settings of this run could not be kept.")
                                       : QStringLiteral("You can go on working, but the settings of this run will not "
                                                        "be kept.");
    dialogs().messageBox(QStringLiteral("Tarnwell cannot save its settings in the folder\r\n%1\r\nReason: %2.\r\n\r\n%3")
                             .arg(native(platform::RegistryStore::folder()), reasonText(reason), consequence),
                         Msg::OkOnly | Msg::Exclamation, appTitle());
}

// The settings are in the file, but the disk could not confirm that they
// will stay there. Later writes go on, each a new chance to confirm them.
void tellUnconfirmed(const QString& reason, bool ending)
{
    QString text = QStringLiteral("Tarnwell saved its settings in the folder\r\n%1\r\nbut the disk could not confirm "
                                  "that they will survive a crash or a power loss.\r\nReason: %2.")
                       .arg(native(platform::RegistryStore::folder()), reasonText(reason));
    if (!ending)
        text += QStringLiteral("\r\n\r\nYou can go on working: Tarnwell writes its settings again when they change "
                               "and at the exit.");
    dialogs().messageBox(text, Msg::OkOnly | Msg::Exclamation, appTitle());
}

void tellKeptAside(const QString& file, const QString& kept)
{
    dialogs().messageBox(QStringLiteral("The settings file\r\n%1\r\nwas damaged and could not be read, so Tarnwell "
                                        "goes on with its default settings.\r\n\r\nThe damaged file was kept as\r\n%2")
                             .arg(native(file), native(kept)),
                         Msg::OkOnly | Msg::Exclamation, appTitle());
}

// A stored value as a number the program could have stored: one whose whole
// number fits in 32 bits. Anything else gives nothing.
std::optional<double> storedNumber(const QVariant& value)
{
    const auto n = variantToNumber(value);
    if (!n)
        return std::nullopt;
    // The range check uses the value rounded half to even, but the unrounded number is returned:
    // 2147483647.4 rounds to 2147483647 and is kept as 2147483647.4, while 2147483647.5 rounds to
    // 2147483648 and gives nothing.
    const double whole = roundHalfEven(*n);
    if (whole < -2147483648.0 || whole > 2147483647.0)
        return std::nullopt;
    return n;
}
} // namespace

bool CAppSettings::written(const platform::RegistryStore& store, bool ok) const
{
    // Both choices are made before the flags change, so this call decides alone whether to speak,
    // and any save nested in the message's event loop finds the flag set and stays silent.
    const bool tellNow = !ok && !m_notKept;
    const bool doubtNow = ok && !store.unconfirmed().isEmpty() && !m_doubtTold;
    // Before the message: it may run events that save.
    if (!ok)
        m_notKept = true;
    if (doubtNow)
        m_doubtTold = true;
    try {
        // Shown whenever this store reports a damaged file put aside, independent of m_notKept and
        // m_doubtTold.
        if (!store.keptAside().isEmpty())
            tellKeptAside(store.filePath(), store.keptAside());
        if (tellNow)
            tellNotKept(store.lastError(), m_ending);
        if (doubtNow)
            tellUnconfirmed(store.unconfirmed(), m_ending);
    } catch (...) {
        // A message that cannot be shown changes nothing about the settings.
    }
    // The outcome passes through unchanged, so callers can test the store's result and report it
    // in one expression.
    return ok;
}

void CAppSettings::Init(const QString& companyName, const QString& appName)
{
    setCompanyName(companyName);
    setAppName(appName);
}

void CAppSettings::setAppName(const QString& v)
{
    if (v.isEmpty())
        raise(ErrInvalidAppName, "Invalid AppName value");
    m_appName = v;
}

void CAppSettings::setCompanyName(const QString& v)
{
    if (v.isEmpty())
        raise(ErrInvalidCompanyName, "Invalid CompanyName value");
    m_companyName = v;
}

void CAppSettings::setMainBranch(const QString& v)
{
    if (v.isEmpty())
        raise(ErrInvalidMainBranch, "Invalid MainBranch value");
    m_mainBranch = v;
}

void CAppSettings::setRootKey(uint32_t v)
{
    // Only the two roots are accepted; any other value raises and leaves m_rootKey as it was.
    if (v != HKEY_CURRENT_USER && v != HKEY_LOCAL_MACHINE)
        raise(ErrInvalidRootKey, "Invalid root key value");
    m_rootKey = v;
}

QString CAppSettings::sectionPath(const QString& section) const
{
    // With main branch B, company C, application A and section Settings the path is
    // B\C\A\Settings.
    return m_mainBranch + QLatin1Char('\\') + m_companyName + QLatin1Char('\\') + m_appName + QLatin1Char('\\')
        + section;
}

QVariant CAppSettings::GetSetting(const QString& section, const QString& key, const QVariant& defaultValue) const
{
    try {
        platform::RegistryStore store(m_rootKey);
        const auto value = store.queryValue(sectionPath(section), key);
        // Repair is tried only while writes are still kept; after a failed write the damage is
        // left for no one to hear of.
        if (store.foundDamage() && !m_notKept) {
            // Put aside now, so the user hears of it when the defaults
            // first show, not at the next save.
            written(store, store.repair());
        }
        if (!value)
            return defaultValue;
        // Only text and 32-bit values come back; any other stored type gives the caller's default.
        switch (value->type) {
        case platform::RegType::String:
            return value->text;
        case platform::RegType::DWord:
            // The stored value is handed back as a signed int.
            return QVariant::fromValue<int>(value->dword);
        default:
            return defaultValue;
        }
    } catch (...) {
        // Any failure while reading gives the default, so readers never see an exception from
        // here.
        return defaultValue;
    }
}

void CAppSettings::SaveSetting(const QString& section, const QString& key, const QVariant& setting)
{
    platform::RegistryStore store(m_rootKey);
    const QString path = sectionPath(section);
    platform::RegValue value;
    // Text, dates, date-times (ISO text) and bools ("True"/"False") are stored as text; everything
    // else goes to the numeric branch.
    switch (setting.typeId()) {
    case QMetaType::QString:
        value = platform::RegValue::fromText(setting.toString());
        break;
    case QMetaType::QDate:
        value = platform::RegValue::fromText(setting.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        value = platform::RegValue::fromText(setting.toDateTime().toString(Qt::ISODate));
        break;
    case QMetaType::Bool:
        value = platform::RegValue::fromText(setting.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    default: {
        // Everything else is stored as a 32-bit integer; the key exists
        // before a value that does not fit is refused.
        if (!m_notKept && !written(store, store.createKey(path)))
            return;
        std::optional<double> number;
        // An invalid QVariant is stored as 0 instead of being refused.
        if (!setting.isValid())
            number = 0.0; // an empty value
        else
            number = variantToNumber(setting);
        // Both a value with no number and a failure inside toInt32 end in the same
        // ErrComponentFailure.
        try {
            if (!number)
                throw TwError(RunTime::TypeMismatch, QStringLiteral("Tarnwell"), QStringLiteral("Type mismatch"));
            value = platform::RegValue::fromDWord(toInt32(*number));
        } catch (...) {
            raise(ErrComponentFailure, "CAppSettings component failure");
        }
        break;
    }
    }
    // After an earlier failure every save is skipped without a message.
    if (!m_notKept)
        written(store, store.setValue(path, key, value));
}

void CAppSettings::DeleteSetting(const QString& section, const QString& key)
{
    platform::RegistryStore store(m_rootKey);
    const QString path = sectionPath(section);
    // An empty key deletes the whole section; unlike saves, a failed delete raises.
    const bool ok = key.isEmpty() ? store.deleteKey(path) : store.deleteValue(path, key);
    if (!ok)
        raise(ErrDeleteFailed, "Failed deleting the application setting");
}

QStringList CAppSettings::GetAllKeys(const QString& section) const
{
    const auto names = platform::RegistryStore(m_rootKey).valueNames(sectionPath(section));
    // A section whose names cannot be listed raises instead of giving an empty list.
    if (!names)
        raise(ErrGetAllKeysFailed, "Failed getting all the application keys");
    return *names;
}

SettingsBatch::SettingsBatch(CAppSettings& settings) : m_settings(settings), m_root(settings.RootKey())
{
    // The batch lives in the store layer for this root, so the stores made by each SaveSetting
    // call during the batch join it.
    platform::RegistryStore(m_root).beginBatch();
}

SettingsBatch::~SettingsBatch()
{
    try {
        platform::RegistryStore store(m_root);
        // Ending the batch writes what it gathered; the result goes through written like a single
        // save.
        const bool ok = store.endBatch();
        m_settings.written(store, ok);
    } catch (...) {
        // Nothing leaves a destructor; what could not be written is lost as
        // with a single write.
    }
}

void SettingsBatch::write()
{
    platform::RegistryStore store(m_root);
    // Writes the batch so far without ending it, reporting the outcome as a save would.
    const bool ok = store.writeBatch();
    m_settings.written(store, ok);
}

int32_t settingInt(const CAppSettings& s, const QString& section, const QString& key, int32_t def)
{
    // The default doubles as GetSetting's fallback, so a missing value and a number outside 32
    // bits both give def.
    const auto n = storedNumber(s.GetSetting(section, key, def));
    return n ? toInt32(*n) : def;
}

double settingDouble(const CAppSettings& s, const QString& section, const QString& key, double def)
{
    const auto n = storedNumber(s.GetSetting(section, key, def));
    return n ? *n : def;
}

bool settingBool(const CAppSettings& s, const QString& section, const QString& key, bool def)
{
    const QVariant v = s.GetSetting(section, key, def);
    // A real bool is used as is; a number counts as true when nonzero (def when outside 32 bits);
    // anything else is parsed as text, and unparsable text gives def.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (variantToNumber(v)) {
        const auto n = storedNumber(v);
        return n ? *n != 0.0 : def;
    }
    const auto b = parseBool(v.toString());
    return b ? *b : def;
}

QString settingText(const CAppSettings& s, const QString& section, const QString& key, const QString& def)
{
    const QVariant v = s.GetSetting(section, key, def);
    // Text comes back as stored, a 32-bit value as its decimal digits, and anything else as def.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Int)
        return QString::number(v.toInt());
    return def;
}

} // namespace tw
