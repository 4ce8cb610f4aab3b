/*
 * Keeps one TestEnvironment per process in g_env, made by the first installEnvironment() or
 * environment(). Its constructor makes a temporary folder and points the XDG variables and TMPDIR
 * into it. The settings helpers work on the "tarnwell" folder under the config location that this
 * gives.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>

namespace tw::test {

namespace {
std::unique_ptr<TestEnvironment> g_env;
}

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>())
{
    const QString base = m_dir->path();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        // For example, XDG_CONFIG_HOME becomes "<root>/xdg_config_home".
        const QString path = base + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(path);
        qputenv(var, path.toLocal8Bit());
    }
    // The temporary folder too: a kept file may go there, and the next
    // start looks for them there.
    QDir().mkpath(base + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QString(base + QStringLiteral("/tmp")).toLocal8Bit());
}

TestEnvironment::~TestEnvironment() = default;

namespace {
QString settingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tarnwell");
}
} // namespace

void TestEnvironment::clearSettings() const
{
    QFile::remove(settingsFolder()); // a blocking file
    // The file removal comes first, since the folder removal takes away only a folder.
    QDir(settingsFolder()).removeRecursively();
}

bool TestEnvironment::blockSettings() const
{
    clearSettings();
    QFile block(settingsFolder());
    // The plain file takes the settings folder's name, so the folder cannot be made there.
    return block.open(QIODevice::WriteOnly);
}

TestEnvironment& environment()
{
    installEnvironment();
    return *g_env;
}

void installEnvironment()
{
    if (!g_env)
        g_env = std::make_unique<TestEnvironment>(); // removed when the process ends
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // False when the folder cannot be made, the file cannot be opened or not every byte was
    // written.
    return QDir().mkpath(QFileInfo(path).path()) && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace tw::test
