// A place asked for before the window manager framed the window, when the
// window manager answers an older request after the program asked again.
#include "platform/WindowGeometry.h"

#include "support/WindowSystem.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tw {
namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// True once the window manager has put the window into a frame of its own,
// asked of the X server directly: the program has not heard of it yet, as
// none of the server's events are handled meanwhile.
bool reparented(const QWidget& window)
{
    xcb_connection_t* c = connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window.winId()), nullptr);
    const bool framed = tree != nullptr && tree->parent != tree->root;
    std::free(tree);
    return framed;
}

} // namespace

class WindowGeometryX11Test : public QObject {
    Q_OBJECT
private slots:
    // The window is placed and shown; the window manager frames it at that
    // size and says so, but the program has not heard of it yet when it
    // places the window again. The window ends at the last place, its frame
    // inside it, though the first answer tells of the older size.
    void aPlaceAskedAgainBeforeTheFrameIsHeardOfEndsAsAskedLast()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Placed twice"));
        platform::setOuterPixels(&window, QRect(40, 30, 560, 400));
        window.show();
        QDeadlineTimer deadline(test::kWindowSystemWait);
        while (!reparented(window) && !deadline.hasExpired()) {
        }
        QVERIFY(reparented(window));
        const QRect last(90, 60, 420, 300);
        platform::setOuterPixels(&window, last);
        QTRY_VERIFY2_WITH_TIMEOUT(test::isFramed(&window) && test::frameOf(&window) == last,
                                  qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                 .arg(test::frameOf(&window).x())
                                                 .arg(test::frameOf(&window).y())
                                                 .arg(test::frameOf(&window).width())
                                                 .arg(test::frameOf(&window).height())),
                                  test::kWindowSystemWait);
    }
};

} // namespace tw

QTEST_MAIN(tw::WindowGeometryX11Test)
#include "WindowGeometryX11Test.moc"
