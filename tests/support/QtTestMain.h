#pragma once
// The entry of a Qt Test suite: a private XDG folder for the run, the
// program's application object, then the tests of `TestClass`.
#include "app/TwApplication.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#define TW_QTEST_MAIN(TestClass)                                                                                       \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        tw::test::installEnvironment();                                                                                \
        tw::TwApplication app(argc, argv);                                                                             \
        TestClass tc;                                                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

namespace tw::test {
// Runs the suite on the offscreen platform with one screen of that size in
// pixels (a screen smaller than any the machine has): the platform reads it
// from a file of the run's temporary folder.
inline void useOffscreenScreen(int width, int height)
{
    const QString config = QDir::temp().filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                  R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}
} // namespace tw::test

#define TW_QTEST_MAIN_ON_SCREEN(TestClass, width, height)                                                              \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        tw::test::installEnvironment();                                                                                \
        tw::test::useOffscreenScreen(width, height);                                                                   \
        tw::TwApplication app(argc, argv);                                                                             \
        TestClass tc;                                                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
