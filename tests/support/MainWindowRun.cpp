/*
 * Drives the main window in tests. MainWindowRun sets the process arguments, loads the window
 * through frmStrategies::load and tears it down at the end. The free functions find shipped data
 * files and click tree nodes, grid cells and popup items through QTest as a user would. m_window
 * is a QPointer, so a window that was deleted on closing reads as null.
 */
#include "support/MainWindowControls.h"
#include "support/MainWindowRun.h"

#include "app/Tools.h"
#include "mainwindow/frmStrategies.h"
#include "platform/Grid.h"
#include "platform/PopupMenu.h"
#include "platform/TreeView.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTableView>
#include <QTest>

namespace tw::test {

MainWindowRun::MainWindowRun(const QStringList& arguments)
{
    // The arguments are set before load, so load sees them as its command line.
    setProcessArguments(arguments);
    m_window = frmStrategies::load();
}

MainWindowRun::~MainWindowRun()
{
    if (m_window != nullptr) {
        // Nothing counts as unsaved any more, so closing asks no question
        // even when the test ended half-way.
        m_window->session().setDataNotSaved(false);
        m_window->session().setStrategiesChanged(false);
        m_window->close();
        // close() may already have deleted the window, which the QPointer shows as null.
        if (m_window != nullptr)
            delete m_window.data();
    }
    // Objects handed to deleteLater go now, before the next test, and the arguments are reset for
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setProcessArguments({});
}

bool MainWindowRun::close()
{
    if (m_window == nullptr)
        return true;
    const bool closed = m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
}

QString shippedFile(const QString& name)
{
    return QDir(programFolder()).filePath(name);
}

QStringList shippedLibraryAndChain()
{
    return {QStringLiteral("-S"), shippedFile(QStringLiteral("DEFAULT.STG")), QStringLiteral("-O"),
            shippedFile(QStringLiteral("SAMPLE.opt"))};
}

QPoint treeNodeCentre(frmStrategies* window, const QString& key)
{
    QTreeWidgetItem* node = ui::library(window)->nodeByKey(key);
    if (node == nullptr)
        return {-1, -1};
    if (node->parent() != nullptr)
        node->parent()->setExpanded(true);
    ui::tvStrategies(window)->scrollToItem(node);
    const QRect shown = ui::tvStrategies(window)->visualItemRect(node);
    // An invalid rectangle means the node is not shown, which gives (-1, -1) as for a missing
    // node.
    return shown.isValid() ? shown.center() : QPoint(-1, -1);
}

bool clickTreeNode(frmStrategies* window, const QString& key)
{
    const QPoint at = treeNodeCentre(window, key);
    if (at == QPoint(-1, -1))
        return false;
    QTest::mouseClick(ui::tvStrategies(window)->viewport(), Qt::LeftButton, {}, at);
    // The click counts only if it made this very node the current one.
    return ui::tvStrategies(window)->currentItem() == ui::library(window)->nodeByKey(key);
}

QPoint gridCellCentre(platform::Grid* grid, int row, int column)
{
    grid->EnsureVisible(row, column);
    // The cell's boundary is in the grid's coordinates; it is mapped into the viewport, where the
    // clicks go.
    return grid->view()->viewport()->mapFrom(grid, grid->CellBoundary(row, column).center());
}

bool gridPopupCommand(frmStrategies* window, platform::Grid* grid, int row, int column, const QString& caption)
{
    // The calls and puts grids share the options menu; every other grid uses the params menu.
    platform::PopupMenu* menu = (grid == ui::gdCalls(window) || grid == ui::gdPuts(window)) ? ui::m_cOptionsMenu(window)
                                                                                            : ui::m_cParamsMenu(window);
    QTest::mouseClick(grid->view()->viewport(), Qt::RightButton, {}, gridCellCentre(grid, row, column));
    QMenu* shown = menu->ActivePopup();
    if (shown == nullptr || !QTest::qWaitFor([shown] { return shown->isVisible(); }))
        return false;
    for (QAction* a : shown->actions()) {
        if (a->text() == caption) {
            QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(a).center());
            return true;
        }
    }
    // With no such item the menu is closed, so it does not stay open into the next step.
    shown->close();
    return false;
}

} // namespace tw::test
