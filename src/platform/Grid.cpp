/*
 * A spreadsheet-like grid widget: a QTableView over a GridModel, with a 1-based row and column
 * interface whose getters throw std::out_of_range for a missing row, column or key, and whose cell
 * setters refuse a grid whose rows come from a row source. A setter writes the stored cell through
 * ownCell(), then cellChanged() tells the model and refits the column to its text. While
 * setRedraw(false) holds, the model is in batch: rows and fits wait until publishRows() or
 * setRedraw(true). The grid never edits in place: it emits RequestEdit, takes the widget that gets
 * the focus during that signal as the owner's editor, and ends the edit when the editor loses the
 * focus or hides, or when the focus returns to the grid. A header press records widths and order,
 * and the release reports what the user changed.
 */
#include "platform/Grid.h"

#include "platform/GridModel.h"
#include "platform/InputCodes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

namespace tw::platform {

namespace detail {

// The table view inside the grid: hands the user's input to the grid and
// never opens an editor of its own.
class GridView : public QTableView {
public:
    GridView(Grid* grid) : QTableView(grid), m_grid(grid) {}

    // A type-ahead search would move the current cell; viewKeyPress turns typing into an edit
    // request instead.
    void keyboardSearch(const QString&) override {} // typing asks for an edit instead
    // Exposes the protected updateGeometries() so that setHeaderHeight can lay the view out again
    // at once for a new header height.
    void relayout() { updateGeometries(); }

protected:
    // The grid sees each key first; the table's own handling, such as arrow navigation, runs only
    // when viewKeyPress returns false (not editable, no current cell, or neither F2 nor a
    // printable key).
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_grid->viewKeyPress(event))
            QTableView::keyPressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QTableView::mouseDoubleClickEvent(event);
        m_grid->viewDoubleClick(event);
    }
    // The view finishes its own handling before the grid emits MouseUp.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTableView::mouseReleaseEvent(event);
        m_grid->viewMouseRelease(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // Taking the focus selects nothing: no current cell until the user
        // or the program picks one.
        const bool hadCurrent = currentIndex().isValid();
        QTableView::focusInEvent(event);
        // The current cell is cleared only when the focus itself made one: there was none before
        // and still nothing is selected.
        if (!hadCurrent && selectionModel() != nullptr && !selectionModel()->hasSelection())
            selectionModel()->clearCurrentIndex();
        // The grid ends any edit whose editor had the focus.
        m_grid->viewFocusIn();
    }

private:
    Grid* m_grid;
};

// The column header: reports a resize or a move once, when the user lets go.
class GridHeader : public QHeaderView {
public:
    // The header lives in the view (its parent) but reports to the grid.
    GridHeader(Grid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid) {}

    // 0 keeps the header's own height; a positive value replaces the height of its size hint.
    int fixedHeight = 0;

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        if (fixedHeight > 0)
            s.setHeight(fixedHeight);
        return s;
    }
    // The width the header of a section needs for its caption.
    int contentsWidth(int logical) const { return sectionSizeFromContents(logical).width(); }

protected:
    // The grid records the widths and the order before the base class starts a resize or a move.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_grid->headerMousePress();
        QHeaderView::mousePressEvent(event);
    }
    // Qt delivers the second press of a double click as this event. Without recording here, the
    // release after it would find m_headerMouse already cleared by the first release and report
    // nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        m_grid->headerMousePress();
        QHeaderView::mouseDoubleClickEvent(event);
    }
    // The base class runs first, so the section sizes the grid compares are the final ones.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QHeaderView::mouseReleaseEvent(event);
        m_grid->headerMouseRelease();
    }

private:
    Grid* m_grid;
};

} // namespace detail

using detail::CellRead;
using detail::GridCell;
using detail::GridColumn;

namespace {

// Raised for a row, column or key that does not exist.
[[noreturn]] void raiseRange(const QString& text) { throw std::out_of_range(text.toStdString()); }

// Raised by every writer of rows or cells while a row source gives the rows.
[[noreturn]] void raiseSourced(const QString& grid)
{
    throw std::logic_error(
        QStringLiteral("Grid %1: its rows come from a row source and cannot be changed").arg(grid).toStdString());
}

} // namespace

Grid::Grid(QWidget* parent) : QWidget(parent)
{
    m_model = new detail::GridModel(this);
    m_view = new detail::GridView(this);
    // The header is the view's child but keeps a pointer to the grid for its press and release
    // reports.
    m_header = new detail::GridHeader(this, m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_delegate = new detail::GridDelegate(m_model, m_view);
    m_view->setItemDelegate(m_delegate);

    m_view->setShowGrid(false); // the delegate draws the lines
    m_view->setWordWrap(false);
    // No in-place editors: an edit is asked of the owner through RequestEdit.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the grid instead of moving between cells.
    m_view->setTabKeyNavigation(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setCornerButtonEnabled(false);

    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(true);
    // Not clickable, so a press neither sorts nor selects; presses still reach GridHeader for
    // resizing and moving.
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(1);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    QHeaderView* vh = m_view->verticalHeader();
    // Row heights come only from RowHeight and the default height: the rows' header is hidden and
    // cannot be dragged.
    vh->hide();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setMinimumSectionSize(1);
    // Needs the view, which is made above.
    updateDefaultRowHeight();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Focusing the grid focuses the view, which takes the keys.
    setFocusProxy(m_view);

    // A scroll by the user moves the cell from under an editor laid over it.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { cancelPendingEdit(); });
    connect(m_view->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { cancelPendingEdit(); });
    // Watched application-wide to catch the owner's editor getting the focus while RequestEdit
    // runs.
    connect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
    // The last column follows the view's width and the other columns.
    m_view->viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionResized, this, [this] { fillLastColumn(); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { fillLastColumn(); });
}

// `col0` is 0-based; an empty caption needs no width, so widenTo leaves the column as it is.
int Grid::headerTextWidth(int col0) const
{
    const GridColumn& c = m_model->columns[static_cast<std::size_t>(col0)];
    return c.header.isEmpty() ? 0 : m_header->contentsWidth(col0);
}

Grid::~Grid()
{
    // A grid destroyed while its view has the focus hands the focus on from
    // QWidget's destructor, when nothing of the grid may answer any more.
    disconnect(qApp, &QApplication::focusChanged, this, &Grid::onFocusChanged);
    // An editor that outlives the grid would otherwise still call into its filter.
    if (m_editor)
        m_editor->removeEventFilter(this);
}

QTableView* Grid::view() const { return m_view; }
QHeaderView* Grid::header() const { return m_header; }

// ---------------------------------------------------------------------------
// Checks

void Grid::checkColumn(int col) const
{
    // Column numbers are 1-based, so 0 is as missing as Columns() + 1.
    if (col < 1 || col > Columns())
        raiseRange(QStringLiteral("Grid %1: column %2 does not exist").arg(objectName()).arg(col));
}

void Grid::checkCell(int row, int col) const
{
    if (row < 1 || row > Rows())
        raiseRange(QStringLiteral("Grid %1: row %2 does not exist").arg(objectName()).arg(row));
    checkColumn(col);
}

// The stored cell of a 1-based position, for writing: read() is for reading, because it also
// serves rows given by a source.
GridCell& Grid::ownCell(int row, int col)
{
    checkCell(row, col);
    if (m_model->source)
        raiseSourced(objectName());
    return m_model->rows[static_cast<std::size_t>(row - 1)].cells[static_cast<std::size_t>(col - 1)];
}

void Grid::checkRow(int row) const
{
    if (row < 1 || row > Rows())
        raiseRange(QStringLiteral("Grid %1: row %2 does not exist").arg(objectName()).arg(row));
}

// ---------------------------------------------------------------------------
// Columns

int Grid::AddColumn(const QString& key, const QString& header, int headerAlign, int iconIndex, int width,
                    bool visible, bool fixedWidth, const QString& keyBefore, bool includeInSelect,
                    const QString& formatString, bool rowTextColumn)
{
    // Only a non-empty key must be unique; any number of columns may have no key.
    if (!key.isEmpty() && ColumnIndex(key) != 0)
        throw std::invalid_argument(QStringLiteral("Grid %1: a column with the key \"%2\" exists already")
                                        .arg(objectName(), key)
                                        .toStdString());
    // By default the new column is appended as the last logical column.
    int pos = Columns();
    if (!keyBefore.isEmpty()) {
        const int before = ColumnIndex(keyBefore);
        if (before == 0)
            throw std::invalid_argument(
                QStringLiteral("Grid %1: no column with the key \"%2\"").arg(objectName(), keyBefore).toStdString());
        // The new column takes that column's logical index, which moves one up: before column 3,
        // pos is 2, so the new column becomes 3 and the old one 4.
        pos = before - 1;
    }
    GridColumn c;
    c.key = key;
    c.header = header;
    c.headerAlign = headerAlign;
    c.icon = iconIndex;
    // A negative width takes the default; 0 is kept.
    c.width = width < 0 ? DefaultColumnWidth : width;
    c.visible = visible;
    c.fixedWidth = fixedWidth;
    c.includeInSelect = includeInSelect;
    c.format = formatString;
    c.rowText = rowTextColumn;
    m_model->insertColumnAt(pos, c);
    applyColumnLayout(pos);

    // Inserting sets the logical index only; if the user reordered the columns, the new section
    // must still be moved next to that column on screen.
    if (!keyBefore.isEmpty()) {
        // Shown just before the column it was inserted before.
        const int target = m_header->visualIndex(pos + 1);
        const int current = m_header->visualIndex(pos);
        if (current != target - 1)
            m_header->moveSection(current, current < target ? target - 1 : target);
    }
    // Returned 1-based.
    return pos + 1;
}

// The resize mode, the width and the hidden state are applied first, then the caption's width,
// then the fitting to the view, so each step works on the final section.
void Grid::applyColumnLayout(int col0)
{
    const GridColumn& c = m_model->columns[static_cast<std::size_t>(col0)];
    m_header->setSectionResizeMode(col0, c.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
    m_header->resizeSection(col0, c.width);
    m_header->setSectionHidden(col0, !c.visible);
    // Row-text columns are not widened to their caption.
    if (m_fitToText && c.visible && !c.rowText)
        widenTo(col0, headerTextWidth(col0));
    fitColumnsToView();
    fillLastColumn();
}

int Grid::Columns() const { return static_cast<int>(m_model->columns.size()); }

// Returns the first match, or 0 when no column has the key. An empty key matches the first keyless
// column.
int Grid::ColumnIndex(const QString& key) const
{
    for (std::size_t i = 0; i < m_model->columns.size(); ++i)
        if (m_model->columns[i].key == key)
            return static_cast<int>(i) + 1;
    return 0;
}

QString Grid::ColumnKey(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].key;
}

int Grid::ColumnWidth(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].width;
}

void Grid::setColumnWidth(int col, int width)
{
    checkColumn(col);
    GridColumn& c = m_model->columns[static_cast<std::size_t>(col - 1)];
    // Negative widths become 0. A hidden column only stores the width; setColumnVisible applies it
    // when the column is shown.
    c.width = qMax(0, width);
    if (c.visible)
        m_header->resizeSection(col - 1, c.width);
    fitColumnsToView();
    fillLastColumn();
}

QString Grid::ColumnHeader(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].header;
}

void Grid::setColumnHeader(int col, const QString& text)
{
    checkColumn(col);
    m_model->columns[static_cast<std::size_t>(col - 1)].header = text;
    m_model->columnHeaderChanged(col - 1);
    // The other columns are refitted only when widenTo made this one wider.
    if (m_fitToText && widenTo(col - 1, headerTextWidth(col - 1)))
        fitColumnsToView();
}

QString Grid::ColumnHeader(const QString& key) const
{
    const int col = ColumnIndex(key);
    // Unknown keys throw, as missing columns do.
    if (col == 0)
        raiseRange(QStringLiteral("Grid %1: no column with the key \"%2\"").arg(objectName(), key));
    return ColumnHeader(col);
}

void Grid::setColumnHeader(const QString& key, const QString& text)
{
    const int col = ColumnIndex(key);
    if (col == 0)
        raiseRange(QStringLiteral("Grid %1: no column with the key \"%2\"").arg(objectName(), key));
    setColumnHeader(col, text);
}

int Grid::ColumnAlign(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].headerAlign;
}

void Grid::setColumnAlign(int col, int align)
{
    checkColumn(col);
    m_model->columns[static_cast<std::size_t>(col - 1)].headerAlign = align;
    m_model->columnHeaderChanged(col - 1);
}

bool Grid::ColumnVisible(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].visible;
}

void Grid::setColumnVisible(int col, bool visible)
{
    checkColumn(col);
    GridColumn& c = m_model->columns[static_cast<std::size_t>(col - 1)];
    c.visible = visible;
    m_header->setSectionHidden(col - 1, !visible);
    if (visible)
        m_header->resizeSection(col - 1, c.width);
    fitColumnsToView();
    fillLastColumn();
}

int Grid::ColumnOrder(int col) const
{
    checkColumn(col);
    // The 1-based position on screen, which may differ from `col` after moves.
    return m_header->visualIndex(col - 1) + 1;
}

void Grid::setColumnOrder(int col, int position)
{
    checkColumn(col);
    // The position is clamped: 0 or less becomes the first place, and 99 with four columns becomes
    // the last (visual 3).
    const int to = qBound(0, position - 1, Columns() - 1);
    const int from = m_header->visualIndex(col - 1);
    if (from != to)
        m_header->moveSection(from, to);
}

int Grid::ColumnIcon(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].icon;
}

void Grid::setColumnIcon(int col, int iconIndex)
{
    checkColumn(col);
    m_model->columns[static_cast<std::size_t>(col - 1)].icon = iconIndex;
    m_model->columnHeaderChanged(col - 1);
}

QString Grid::ColumnFormatString(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].format;
}

void Grid::setColumnFormatString(int col, const QString& format)
{
    checkColumn(col);
    m_model->columns[static_cast<std::size_t>(col - 1)].format = format;
    // In a batch, the repaint of setRedraw(true) shows the new format.
    if (!m_model->batch)
        m_view->viewport()->update();
}

bool Grid::ColumnFixedWidth(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].fixedWidth;
}

void Grid::setColumnFixedWidth(int col, bool fixed)
{
    checkColumn(col);
    m_model->columns[static_cast<std::size_t>(col - 1)].fixedWidth = fixed;
    // Only the resize mode changes; the stored width stays.
    m_header->setSectionResizeMode(col - 1, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
}

bool Grid::ColumnIncludeInSelect(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].includeInSelect;
}

bool Grid::ColumnIsRowText(int col) const
{
    checkColumn(col);
    return m_model->columns[static_cast<std::size_t>(col - 1)].rowText;
}

// Turns the model's 0-based answer into 1-based, so a model answer of -1 gives 0.
int Grid::RowTextColumn() const { return m_model->rowTextColumn() + 1; }

// ---------------------------------------------------------------------------
// Rows

int Grid::AddRow() { return AddRow(-1, false); }

int Grid::AddRow(int height, bool groupRow)
{
    if (m_model->source)
        raiseSourced(objectName());
    // A height of 0 or less is stored as -1, the default row height.
    const int row = m_model->appendRow(height > 0 ? height : -1, groupRow);
    // In a batch the view does not have the row yet; applyRowHeights sets its height when the rows
    // are published.
    if (!m_model->batch && height > 0)
        m_view->verticalHeader()->resizeSection(row - 1, height);
    return row;
}

int Grid::Rows() const { return m_model->totalRows(); }

void Grid::Clear(bool removeColumns)
{
    // The edited cell may be about to go.
    endPendingEdit();
    if (removeColumns)
        m_filledCol0 = -1;
    if (removeColumns)
        m_model->removeEverything();
    else
        m_model->removeAllRows();
}

void Grid::setRowSource(std::shared_ptr<const GridRowSource> source)
{
    endPendingEdit();
    m_model->setSource(std::move(source));
    if (!m_fitToText)
        return;
    // In a batch, one fit of every column waits for publishRows.
    if (m_model->batch)
        m_fitPending = true;
    else
        fitAllColumns();
}

const std::shared_ptr<const GridRowSource>& Grid::rowSource() const { return m_model->source; }

bool Grid::RowIsGroup(int row) const
{
    checkRow(row);
    return m_model->rowIsGroup(row - 1);
}

void Grid::setRowIsGroup(int row, bool group)
{
    checkRow(row);
    if (m_model->source)
        raiseSourced(objectName());
    m_model->rows[static_cast<std::size_t>(row - 1)].group = group;
    m_model->rowChanged(row - 1);
}

int Grid::RowHeight(int row) const
{
    checkRow(row);
    const int h = m_model->rowHeight(row - 1);
    return h > 0 ? h : DefaultRowHeight();
}

// Rows() may count rows that the view does not yet show (beyond rowCount()): such a row's height
// is stored only, and applyRowHeights sets it at publishing.
void Grid::setRowHeight(int row, int height)
{
    checkRow(row);
    if (m_model->source)
        raiseSourced(objectName());
    // Stored as -1 for the default, as in AddRow.
    m_model->rows[static_cast<std::size_t>(row - 1)].height = height > 0 ? height : -1;
    if (row <= m_model->rowCount())
        m_view->verticalHeader()->resizeSection(row - 1, height > 0 ? height : DefaultRowHeight());
}

// Called before anything that needs the view to show every row (selecting, scrolling, a cell's
// rectangle).
void Grid::publishRows()
{
    // Heights are applied from the row publish() returns, when it returns one that is not
    // negative.
    const int first = m_model->publish();
    if (first >= 0)
        applyRowHeights(first);
    // A fit put off during the batch runs once it is over.
    if (m_fitPending && !m_model->batch)
        fitAllColumns();
}

// Only rows with their own height are touched; the others keep the view's default.
void Grid::applyRowHeights(int firstRow0)
{
    QHeaderView* vh = m_view->verticalHeader();
    for (std::size_t i = static_cast<std::size_t>(firstRow0); i < m_model->rows.size(); ++i)
        if (m_model->rows[i].height > 0)
            vh->resizeSection(static_cast<int>(i), m_model->rows[i].height);
}

// ---------------------------------------------------------------------------
// Cells

void Grid::cellChanged(int row0, int col0)
{
    // The model learns of the change before the column is fitted to the cell's text.
    m_model->cellChanged(row0, col0);
    if (!m_fitToText)
        return;
    // In a batch each change only marks a fit as pending, so a thousand writes cost one
    // fitAllColumns at publishRows instead of a thousand fitCell calls.
    if (m_model->batch)
        m_fitPending = true;
    else
        fitCell(row0, col0);
}

// Sets every property of a cell with a single change notice and a single fit.
void Grid::CellDetails(int row, int col, const GridValue& value, int align, int iconIndex, const QColor& backColor,
                       const QColor& foreColor, const QFont* font)
{
    GridCell& c = ownCell(row, col);
    c.value = value;
    c.align = align;
    // Clamped to int16's range, with -1 as no icon: 40000 gives 32767 and -5 gives -1.
    c.icon = static_cast<int16_t>(qBound(-1, iconIndex, 32767));
    c.hasBack = backColor.isValid();
    // An invalid color means none. rgb() gives the color opaque, so any alpha is lost.
    c.back = c.hasBack ? backColor.rgb() : 0;
    c.hasFore = foreColor.isValid();
    c.fore = c.hasFore ? foreColor.rgb() : 0;
    // The model keeps each font once and the cell stores its index; -1 means the grid's own font.
    c.font = font != nullptr ? m_model->internFont(*font) : int16_t(-1);
    cellChanged(row - 1, col - 1);
}

QString Grid::CellText(int row, int col) const
{
    checkCell(row, col);
    return m_model->displayText(row - 1, col - 1);
}

void Grid::setCellText(int row, int col, const GridValue& value)
{
    ownCell(row, col).value = value;
    cellChanged(row - 1, col - 1);
}

GridValue Grid::CellValue(int row, int col) const
{
    checkCell(row, col);
    // Read through the model, so it works for rows given by a source as well.
    return m_model->read(row - 1, col - 1).value;
}

int Grid::CellAlign(int row, int col) const
{
    checkCell(row, col);
    return m_model->read(row - 1, col - 1).align;
}

void Grid::setCellAlign(int row, int col, int align)
{
    ownCell(row, col).align = align;
    cellChanged(row - 1, col - 1);
}

int Grid::CellIcon(int row, int col) const
{
    checkCell(row, col);
    return m_model->read(row - 1, col - 1).icon;
}

void Grid::setCellIcon(int row, int col, int iconIndex)
{
    ownCell(row, col).icon = static_cast<int16_t>(qBound(-1, iconIndex, 32767));
    cellChanged(row - 1, col - 1);
}

QColor Grid::CellBackColor(int row, int col) const
{
    checkCell(row, col);
    const CellRead c = m_model->read(row - 1, col - 1);
    // A cell without its own color gives an invalid QColor, the value that clears it in the
    // setter.
    return c.hasBack ? QColor(c.back) : QColor();
}

void Grid::setCellBackColor(int row, int col, const QColor& color)
{
    GridCell& c = ownCell(row, col);
    c.hasBack = color.isValid();
    c.back = c.hasBack ? color.rgb() : 0;
    cellChanged(row - 1, col - 1);
}

QColor Grid::CellForeColor(int row, int col) const
{
    checkCell(row, col);
    const CellRead c = m_model->read(row - 1, col - 1);
    return c.hasFore ? QColor(c.fore) : QColor();
}

void Grid::setCellForeColor(int row, int col, const QColor& color)
{
    GridCell& c = ownCell(row, col);
    c.hasFore = color.isValid();
    c.fore = c.hasFore ? color.rgb() : 0;
    cellChanged(row - 1, col - 1);
}

QFont Grid::CellFont(int row, int col) const
{
    checkCell(row, col);
    const QFont* f = m_model->read(row - 1, col - 1).font;
    // A cell without its own font reports the grid's font.
    return f != nullptr ? *f : font();
}

void Grid::setCellFont(int row, int col, const QFont* font)
{
    ownCell(row, col).font = font != nullptr ? m_model->internFont(*font) : int16_t(-1);
    cellChanged(row - 1, col - 1);
}

QRect Grid::CellBoundary(int row, int col)
{
    checkCell(row, col);
    // The row must be in the view before the view can place it.
    publishRows();
    const QRect r = m_view->visualRect(m_model->index(row - 1, col - 1));
    // An empty rectangle, as for a hidden row or column, gives a null QRect.
    if (r.isEmpty())
        return {};
    // Mapped from the viewport to the grid, so the owner can lay an editor over the cell in the
    // grid's coordinates.
    return QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size());
}

// ---------------------------------------------------------------------------
// Current cell

int Grid::SelectedRow() const
{
    const QModelIndex i = m_view->currentIndex();
    // 0 when there is no current cell.
    return i.isValid() ? i.row() + 1 : 0;
}

int Grid::SelectedCol() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void Grid::selectCell(int row0, int col0)
{
    publishRows();
    const QModelIndex idx = m_model->index(row0, col0);
    // A row the model does not have after publishing is ignored.
    if (!idx.isValid())
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // In row mode the whole row is selected, while the current cell keeps its column.
    if (m_rowMode)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(idx, flags);
}

void Grid::setSelectedRow(int row)
{
    // Row 0 removes both the current cell and the selection.
    if (row == 0) {
        m_view->selectionModel()->clearCurrentIndex();
        m_view->selectionModel()->clearSelection();
        return;
    }
    // Unlike the getters, the selection setters ignore positions that do not exist.
    if (row < 1 || row > Rows() || Columns() == 0)
        return;
    // The current column is kept; without one, the first column shown on screen is used, and
    // column 0 when every column is hidden.
    int col0 = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (col0 < 0) {
        // The first column shown.
        for (int v = 0; v < Columns() && col0 < 0; ++v) {
            const int logical = m_header->logicalIndex(v);
            if (!m_header->isSectionHidden(logical))
                col0 = logical;
        }
        if (col0 < 0)
            col0 = 0;
    }
    selectCell(row - 1, col0);
}

void Grid::setSelectedCol(int col)
{
    if (col < 1 || col > Columns())
        return;
    const int row = SelectedRow();
    // Without a current row there is no cell to move to.
    if (row == 0)
        return;
    selectCell(row - 1, col - 1);
}

void Grid::setCellSelected(int row, int col)
{
    if (row < 1 || row > Rows() || col < 1 || col > Columns())
        return;
    selectCell(row - 1, col - 1);
}

bool Grid::CellSelected(int row, int col) const
{
    checkCell(row, col);
    // A row the view does not show yet cannot be selected.
    if (row > m_model->rowCount())
        return false;
    return m_view->selectionModel()->isSelected(m_model->index(row - 1, col - 1));
}

void Grid::EnsureVisible(int row, int col)
{
    if (row < 1 || row > Rows() || col < 1 || col > Columns())
        return;
    publishRows();
    m_view->scrollTo(m_model->index(row - 1, col - 1), QAbstractItemView::EnsureVisible);
}

void Grid::EndEdit() { endPendingEdit(); }

void Grid::RequestEditAt(int row, int col)
{
    // Ignored when the grid is not editable; key 0 means no typed character.
    if (!m_editable || row < 1 || row > Rows() || col < 1 || col > Columns())
        return;
    raiseRequestEdit(row, col, 0);
}

// ---------------------------------------------------------------------------
// Display

void Grid::setRedraw(bool redraw)
{
    // Calls do not nest: a second setRedraw(false) changes nothing, and a single setRedraw(true)
    // ends the batch.
    if (redraw == m_redraw)
        return;
    m_redraw = redraw;
    if (!redraw) {
        m_model->batch = true;
        m_view->setUpdatesEnabled(false);
        return;
    }
    m_model->batch = false;
    // The batch's rows are published before painting resumes, and one repaint shows everything.
    publishRows();
    m_view->setUpdatesEnabled(true);
    m_view->viewport()->update();
}

void Grid::setRowMode(bool rowMode)
{
    m_rowMode = rowMode;
    m_model->rowMode = rowMode;
    m_view->setSelectionBehavior(rowMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    const QModelIndex cur = m_view->currentIndex();
    // The current cell is selected again so that the selection takes the new shape: its row, or
    // the cell alone.
    if (cur.isValid())
        selectCell(cur.row(), cur.column());
}

bool Grid::GridLines() const { return m_model->gridLines; }

void Grid::setGridLines(bool on)
{
    m_model->gridLines = on;
    m_view->viewport()->update();
}

bool Grid::HeaderIcons() const { return m_model->headerIcons; }

void Grid::setHeaderIcons(bool on)
{
    m_model->headerIcons = on;
    // The header repaints every column's icon.
    if (Columns() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, Columns() - 1);
}

void Grid::setEditable(bool on) { m_editable = on; }

int Grid::DefaultRowHeight() const { return m_view->verticalHeader()->defaultSectionSize(); }

void Grid::setDefaultRowHeight(int height)
{
    // 0 or less lets the default height follow the font.
    m_defaultRowHeight = qMax(0, height);
    updateDefaultRowHeight();
}

void Grid::updateDefaultRowHeight()
{
    // The font's height plus 4, at least 16: a font 13 pixels high gives 17.
    const int h = m_defaultRowHeight > 0 ? m_defaultRowHeight : qMax(16, fontMetrics().height() + 4);
    m_view->verticalHeader()->setDefaultSectionSize(h);
}

int Grid::HeaderHeight() const { return m_header->sizeHint().height(); }

void Grid::setHeaderHeight(int height)
{
    // 0 gives the header back its own height.
    m_header->fixedHeight = qMax(0, height);
    m_header->updateGeometry();
    m_view->relayout();
}

QColor Grid::BackColor() const { return m_model->backColor; }

void Grid::setBackColor(const QColor& color)
{
    m_model->backColor = color;
    QPalette pal = m_view->viewport()->palette();
    if (color.isValid())
        pal.setColor(QPalette::Base, color);
    else
        pal = m_view->palette();
    m_view->viewport()->setPalette(pal);
    m_view->viewport()->update();
}

const QList<QIcon>& Grid::ImageList() const { return m_model->icons; }

void Grid::setImageList(const QList<QIcon>& icons)
{
    m_model->icons = icons;
    if (Columns() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, Columns() - 1);
    m_view->viewport()->update();
}

void Grid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only matters when no default row height was set, but recomputing is harmless either way.
    if (event->type() == QEvent::FontChange)
        updateDefaultRowHeight();
}

// ---------------------------------------------------------------------------
// User input

bool Grid::viewKeyPress(QKeyEvent* event)
{
    // KeyDown is emitted for every key with a code, whether or not the grid is editable and
    // whether or not a cell is current.
    const int code = windowsKeyCode(event->key(), event->modifiers());
    if (code != 0)
        emit KeyDown(code, shiftState(event->modifiers()));

    if (!m_editable)
        return false;
    const QModelIndex cur = m_view->currentIndex();
    if (!cur.isValid())
        return false;
    // F2 without modifiers asks for an edit with no typed key (0).
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        raiseRequestEdit(cur.row() + 1, cur.column() + 1, 0);
        return true;
    }
    const QString text = event->text();
    // A printable character without Ctrl or Alt (Shift allowed) starts an edit that carries it:
    // typing "a" requests an edit with key 97.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        raiseRequestEdit(cur.row() + 1, cur.column() + 1, text.at(0).unicode());
        return true;
    }
    return false;
}

void Grid::viewDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Double clicks outside any cell are ignored.
    const QModelIndex idx = m_view->indexAt(event->position().toPoint());
    if (!idx.isValid())
        return;
    emit DblClick();
    if (m_editable)
        raiseRequestEdit(idx.row() + 1, idx.column() + 1, 0);
}

void Grid::viewMouseRelease(QMouseEvent* event)
{
    // In the grid's coordinates, not the viewport's.
    const QPoint p = m_view->viewport()->mapTo(this, event->position().toPoint());
    const double dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const double dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    // Positions are given in twips, 1440 to the inch: x 96 at 96 dpi gives 1440. A DPI of 0 falls
    // back to 96.
    emit MouseUp(mouseButtonCode(event->button()), shiftState(event->modifiers()), p.x() * 1440.0 / dpiX,
                 p.y() * 1440.0 / dpiY);
}

void Grid::viewFocusIn()
{
    // Focus back on the grid: the owner's editor has been left.
    endPendingEdit();
}

void Grid::headerMousePress()
{
    cancelPendingEdit();
    m_headerMouse = true;
    // One entry per logical column: its stored width, its shown size, and (by visual position) the
    // logical column shown there.
    m_pressWidths.clear();
    m_pressSections.clear();
    m_pressOrder.clear();
    for (int i = 0; i < Columns(); ++i) {
        m_pressWidths << m_model->columns[static_cast<std::size_t>(i)].width;
        m_pressSections << m_header->sectionSize(i);
        m_pressOrder << m_header->logicalIndex(i);
    }
}

void Grid::headerMouseRelease()
{
    if (!m_headerMouse)
        return;
    m_headerMouse = false;
    // A different count means the columns changed between press and release, so the snapshot no
    // longer matches.
    if (m_pressWidths.size() != Columns())
        return; // the columns changed under the mouse

    for (int i = 0; i < Columns(); ++i) {
        GridColumn& c = m_model->columns[static_cast<std::size_t>(i)];
        if (!c.visible || m_header->isSectionHidden(i))
            continue;
        const int now = m_header->sectionSize(i);
        // Only sections whose shown size changed are reported.
        if (now == m_pressSections.at(i))
            continue;
        // The last column filling the view is not a width the user set.
        if (m_fillLast && i == fillColumn0() && now == fillWidth(i))
            continue;
        // The widths shown, narrower than their own in a narrow view, are
        // the ones the user goes on from.
        if (m_fitToText) {
            // The column that fills the view is skipped: its width follows the view.
            for (int j = 0; j < Columns(); ++j) {
                if (j != i && !m_header->isSectionHidden(j) && !(m_fillLast && j == fillColumn0()))
                    m_model->columns[static_cast<std::size_t>(j)].width = m_header->sectionSize(j);
            }
        }
        bool cancel = false;
        // `cancel` is passed by reference, so a handler that sets it to true refuses the width.
        emit ColumnWidthChanged(i, now, cancel);
        // The handler may have cleared or rebuilt the grid: the old columns are gone.
        if (i >= Columns())
            return; // the handler rebuilt the grid
        GridColumn& after = m_model->columns[static_cast<std::size_t>(i)];
        // The stored widths of all columns go back to the snapshot, which also undoes the copies
        // made above.
        if (cancel) {
            for (int j = 0; j < Columns(); ++j)
                m_model->columns[static_cast<std::size_t>(j)].width = m_pressWidths.at(j);
            m_header->resizeSection(i, m_pressSections.at(i));
        } else {
            after.width = now;
            m_fitToText = false; // the user's width stays theirs
        }
    }

    // The visual order is compared with the snapshot; ColumnMoved is emitted once, whatever moved.
    QList<int> order;
    for (int v = 0; v < Columns(); ++v)
        order << m_header->logicalIndex(v);
    if (order != m_pressOrder)
        emit ColumnMoved();
}

// ---------------------------------------------------------------------------
// Edits laid over the grid by the owner

void Grid::raiseRequestEdit(int row, int col, int key)
{
    endPendingEdit();
    bool cancel = false;
    // The flag marks the time of the signal, in which onFocusChanged takes the first widget
    // outside the grid that gets the focus as the editor.
    m_requestRunning = true;
    emit RequestEdit(row, col, key, cancel);
    m_requestRunning = false;
    if (!cancel)
        endPendingEdit(); // refused nothing, opened nothing: the grid has no editor of its own
}

bool Grid::isGridItself(const QWidget* w) const
{
    // Not its other children: an editor may be laid inside the grid.
    return w == this || w == m_view || w == m_view->viewport() || w == m_header;
}

void Grid::onFocusChanged(QWidget* /*old*/, QWidget* now)
{
    // A change that leaves no widget with the focus ends nothing.
    if (now == nullptr)
        return;
    // Only the first such widget is taken, and only while RequestEdit runs; its focus out or hide
    // ends the edit.
    if (m_requestRunning && !m_editor && !isGridItself(now)) {
        m_editor = now;
        now->installEventFilter(this);
        return;
    }
    // The focus coming back to the grid's own widgets ends the edit.
    if (m_editor && isGridItself(now))
        endPendingEdit();
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's size decides the fitted widths and the width of the last column.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumnsToView();
        fillLastColumn();
    }
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::FocusOut) {
            // A popup, such as a combo box's list or a menu, takes the focus without ending the
            // edit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                endPendingEdit();
        } else if (event->type() == QEvent::Hide) {
            endPendingEdit();
        }
    }
    // The filter never eats an event: the editor and the viewport still get each one.
    return QWidget::eventFilter(watched, event);
}

// Forgets the editor quietly; the owner is not told.
void Grid::endPendingEdit()
{
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_editor = nullptr;
}

void Grid::cancelPendingEdit()
{
    // CancelEdit is emitted only when an editor is open, so a scroll or a header press without one
    // says nothing.
    if (!m_editor)
        return;
    endPendingEdit();
    emit CancelEdit();
}

} // namespace tw::platform
