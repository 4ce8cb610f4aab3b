// A place asked for before the window manager framed the window, when the
// window manager answers an older request after the program asked again:
// the suite holds the window manager still so that the program handles that
// answer before any to the last request, whatever the machine's load.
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

// True once the window manager has done all it does for a window shown: put
// it into a frame of its own, told the frame's size and shown it. Asked of
// the X server directly: the program has not heard of it yet, as none of the
// server's events are handled meanwhile.
bool managed(const QWidget& window)
{
    xcb_connection_t* c = connection();
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window.winId()), nullptr);
    const bool framed = tree != nullptr && tree->parent != tree->root;
    std::free(tree);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window.winId()), nullptr);
    const bool shown = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(sizeof name - 1), name), nullptr);
    xcb_get_property_reply_t* extents =
        atom == nullptr ? nullptr
                        : xcb_get_property_reply(
                              c, xcb_get_property(c, 0, window.winId(), atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool told = extents != nullptr && xcb_get_property_value_length(extents) == 16;
    std::free(atom);
    std::free(extents);
    return framed && shown && told;
}

// Handles every event the X server has sent the program so far, and what
// they led to (a look queued for later).
void handleAllSent()
{
    xcb_connection_t* c = connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

class WindowGeometryX11Test : public QObject {
    Q_OBJECT
private slots:
    // The window is placed and shown; the window manager frames it at that
    // size and says so, but the program has not heard of it yet when it
    // places the window again. The window manager is held until the program
    // has handled what it said of the older size: the window then ends at
    // the last place, its frame inside it.
    void aPlaceAskedAgainBeforeTheFrameIsHeardOfEndsAsAskedLast()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Placed twice"));
        platform::setOuterPixels(&window, QRect(40, 30, 560, 400));
        window.show();
        QDeadlineTimer deadline(test::kWindowSystemWait);
        while (!managed(window) && !deadline.hasExpired()) {
        }
        QVERIFY(managed(window));
        const QSize older = window.size();
        test::WindowManagerHeld held;
        QVERIFY2(held.held(), "no window manager of the suite's own to hold (TW_WINDOW_MANAGER_PID)");
        const QRect last(90, 60, 420, 300);
        platform::setOuterPixels(&window, last);
        handleAllSent();
        QVERIFY(test::isFramed(&window));
        QCOMPARE(window.size(), older);
        held.release();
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
