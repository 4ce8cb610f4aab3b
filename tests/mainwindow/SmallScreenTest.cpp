// A first start on a screen smaller than the windows' own minimum sizes
// (400 x 300 pixels, offscreen): each minimum gives way, and the main, the
// 2-D and the 3-D window all lie whole on the screen.

#include "support/MainWindowControls.h"
#include "MainWindowFixtures.h"

#include "charts/frm3dChart.h"
#include "charts/frmChart.h"
#include "mainwindow/frmStrategies.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace tw;

class SmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void everyWindowFitsAScreenBelowItsMinimumSize()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(area, QRect(0, 0, 400, 300));
        test::environment().clearSettings();
        test::ScriptedDialogs dialogs;
        test::MainWindowRun run({"-S", test::shippedFile(QStringLiteral("DEFAULT.STG")), "-O",
                                 test::shippedFile(QStringLiteral("SAMPLE.opt"))});
        frmStrategies* w = run.window();
        QVERIFY(w != nullptr);
        QCOMPARE(test::chartKeys(w), QStringList{"C0"});
        const QList<QWidget*> windows{w, w->chartByKey(QStringLiteral("C0")), frm3dChart::instance()};
        for (QWidget* window : windows) {
            QTRY_VERIFY2(window->isVisible() && area.contains(window->frameGeometry()),
                         qPrintable(window->windowTitle()
                                    + QStringLiteral(" at %1,%2 %3x%4")
                                          .arg(window->frameGeometry().x())
                                          .arg(window->frameGeometry().y())
                                          .arg(window->frameGeometry().width())
                                          .arg(window->frameGeometry().height())));
        }
        QVERIFY2(dialogs.errorReports.isEmpty(), qPrintable(dialogs.errorReports.join(u'\n')));
    }
};

TW_QTEST_MAIN_ON_SCREEN(SmallScreenTest, 400, 300)
#include "SmallScreenTest.moc"
