/*
 * The legs pane of the analysis workspace: it holds a payoff sketch and two grids, one listing the
 * selected strategy's template legs (gdParams) and one showing their evaluation (gdSelected), and
 * keeps them in step with the AnalysisSession through its selectionChanged, legsChanged and
 * evaluated signals. Legs flow from the session's selected ParamsCollection into gdParams and the
 * sketch through UpdateParamsList; session().SelectOptions then asks for an evaluation, and
 * fillEvaluatedGrid writes its rows into gdSelected. Right-click popup commands change the
 * collection and announce it, with m_popupGrid and m_commandGrid routing each command to the grid
 * the menu was opened on. An open in-cell editor is committed before a popup or an export, and the
 * export copies gdSelected's texts and colours into a workbook, saves it and opens it.
 */
#include "workspace/LegsPane.h"

#include "app/CAppSettings.h"
#include "app/Convert.h"
#include "app/Dialogs.h"
#include "app/Procedure.h"
#include "app/Tools.h"
#include "model/Evaluation.h"
#include "model/StrategyTemplates.h"
#include "model/stock.h"
#include "platform/Grid.h"
#include "platform/PopupMenu.h"
#include "platform/Workbook.h"
#include "workspace/AnalysisSession.h"
#include "workspace/GridLayouts.h"
#include "workspace/LegEditRules.h"
#include "workspace/LegTexts.h"
#include "workspace/ParameterRules.h"
#include "workspace/PayoffSketch.h"
#include "workspace/StrategySheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QUrl>

namespace tw {

LegsPane::LegsPane(AnalysisSession& session, QWidget* host)
    : WorkspacePane(session, host, QStringLiteral("LegsPane"))
{
    fraPLC = named(new QGroupBox(QStringLiteral("Chart"), this), "fraPLC");
    fraParams = named(new QGroupBox(QStringLiteral("Strategy"), this), "fraParams");
    fraOptions = named(new QGroupBox(QStringLiteral("Selected options"), this), "fraOptions");
    PLCStrategy = named(new PayoffSketch(fraPLC), "PLCStrategy");
    gdParams = named(new platform::Grid(fraParams), "gdParams");
    gdSelected = named(new platform::Grid(fraOptions), "gdSelected");
    // The in-cell editors lie above everything of the pane.
    cmbEdit = named(new QComboBox(this), "cmbEdit");
    // Hidden until an edit request places it over a cell.
    cmbEdit->hide();
    txtEdit = named(new QLineEdit(this), "txtEdit");
    txtEdit->hide();
    connectGrids();
    connectEditors();
    connect(&session, &AnalysisSession::selectionChanged, this, [this] { showSelection(); });
    connect(&session, &AnalysisSession::legsChanged, this, [this] { showLegs(); });
    connect(&session, &AnalysisSession::evaluated, this, [this](const Evaluation& ev) { showEvaluation(ev); });
    // The session's LeaveQuestion is passed on as the `leave` callback, and the returned bool
    // tells the session whether it may go on.
    session.addEditorCommit(this, [this](const AnalysisSession::LeaveQuestion& leave) { return commitOpenEditor(leave); });
}

void LegsPane::connectGrids()
{
    // Both grids share the layout saving and the right-button handler; the grid captured in each
    // lambda tells legGridMouseUp which one was clicked.
    for (platform::Grid* grid : {gdParams, gdSelected}) {
        // Gets m_RestoringGrid by reference, the same flag RestoreGridHeader passes on.
        saveGridLayoutOnChange(this, grid, m_RestoringGrid);
        connect(grid, &platform::Grid::MouseUp, this,
                [this, grid](int button, int, double x, double y) { legGridMouseUp(grid, button, x, y); });
    }
}

void LegsPane::setPopupMenu(platform::PopupMenu* menu)
{
    m_cParamsMenu = menu;
    connect(menu, &platform::PopupMenu::Click, this, [this](int item) { m_cParamsMenu_Click(item); });
}

void LegsPane::editorsFollowInTabOrder(QWidget* previous)
{
    QWidget::setTabOrder(previous, cmbEdit);
    QWidget::setTabOrder(cmbEdit, txtEdit);
}

LegEditorPlaces LegsPane::editorPlaces() const
{
    LegEditorPlaces e;
    e.comboTag = cmbEdit->property("tag").toString();
    e.textTag = txtEdit->property("tag").toString();
    // isVisibleTo(this) rather than isVisible, so the answer holds even while the pane itself is
    // hidden.
    e.comboShown = cmbEdit->isVisibleTo(this);
    e.textShown = txtEdit->isVisibleTo(this);
    e.comboSize = cmbEdit->size();
    e.textSize = txtEdit->size();
    const auto cellOrigin = [](platform::Grid* g) -> std::optional<QPoint> {
        // Rows and columns count from 1, so a 0 or negative selection means no selected cell and
        // gives nullopt.
        if (g->SelectedRow() < 1 || g->SelectedCol() < 1)
            return std::nullopt;
        return g->CellBoundary(g->SelectedRow(), g->SelectedCol()).topLeft();
    };
    e.paramsCell = cellOrigin(gdParams);
    e.selectedCell = cellOrigin(gdSelected);
    return e;
}

void LegsPane::RestoreGridHeader(platform::Grid* grid)
{
    // The price column's header follows the session's current price source.
    tw::RestoreGridHeader(appSettings(), *grid, m_RestoringGrid, priceColumnHeader(session().priceSource()));
}

void LegsPane::UpdateParamsList(const ParamsCollection& Params)
{
    Procedure proc("frmStrategies", "UpdateParamsList");
    // Cleared first so that the legs added in the loop below replace the old sketch rather than
    // join it.
    TW_STEP(proc, PLCStrategy->ClearLegs());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever fails on the way, the grid repaints and the pointer returns.
    const auto restore = qScopeGuard([this] {
        gdParams->setRedraw(true);
        QApplication::restoreOverrideCursor();
    });
    TW_STEP(proc, gdParams->setRedraw(false));
    TW_STEP(proc, RestoreGridHeader(gdParams));
    TW_STEP(proc, gdParams->Clear(false));
    // Starts invalid, so the first row gets 0xFEFEFE and later rows alternate: row 1 FE, row 2 F0,
    // row 3 FE.
    QColor back;
    // Changes only when legSwatchColor returns nonzero, so a leg with no colour repeats the
    // previous leg's swatch, or black for the first leg.
    QColor swatch(0, 0, 0);
    for (const auto& item : Params) {
        const StrategyItem& leg = *item;
        // Columns: 1 swatch, 2 position, 3 kind, 4 strike offset, 5 expiration class (blank for
        // stock), 6 quantity; a leg reaches the sketch only when sketchCode is nonzero.
        TW_STEP(proc, {
            const int row = gdParams->AddRow();
            back = (!back.isValid() || back == QColor(0xF0, 0xF0, 0xF0)) ? QColor(0xFE, 0xFE, 0xFE)
                                                                         : QColor(0xF0, 0xF0, 0xF0);
            if (const uint32_t c = legSwatchColor(leg.ItemType(), leg.Position()); c != 0)
                swatch = QColor::fromRgb(c);
            gdParams->CellDetails(row, 1, platform::GridValue::text(QString()), platform::Grid::DtLeft, -1, swatch);
            gdParams->CellDetails(row, 2, platform::GridValue::text(positionText(leg.Position())),
                                  platform::Grid::DtCenter, -1, back);
            gdParams->CellDetails(row, 4, platform::GridValue::text(strikeOffsetText(leg.ItemType(), leg.StrikePrice())),
                                  platform::Grid::DtCenter, -1, back);
            gdParams->CellDetails(row, 3, platform::GridValue::text(kindText(leg.ItemType())),
                                  platform::Grid::DtCenter, -1, back);
            if (const int code = sketchCode(leg.ItemType(), leg.Position()); code != 0)
                PLCStrategy->AddLeg(code, leg.StrikePrice());
            gdParams->CellDetails(row, 6, platform::GridValue::integer(leg.Quantity()), platform::Grid::DtRight, -1,
                                  back);
            gdParams->CellDetails(row, 5,
                                  platform::GridValue::text(leg.ItemType() == LegKind::Stock
                                                                ? QString()
                                                                : expirationClassText(leg.ExpireDate())),
                                  platform::Grid::DtCenter, -1, back);
        });
    }
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    TW_STEP(proc, {
        for (const char* hint : {"double click on item to edit or double click this line to add new",
                                 "right click to popup context menu"}) {
            // The two hint rows are 16 pixels high, added with the group flag and written in
            // column 7, grey on the button face, after the last leg.
            const int row = gdParams->AddRow(16, true);
            gdParams->CellDetails(row, 7, platform::GridValue::text(QLatin1String(hint)),
                                  platform::Grid::DtCenter | platform::Grid::DtWordBreak, -1, face, grey);
        }
    });
}

void LegsPane::showEvaluation(const Evaluation& ev)
{
    shielded("frmStrategies.SelectOptions", [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Guards run in reverse order on exit: the grid and pane are unfrozen before the pointer
        // is restored.
        const auto pointer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        setUpdatesEnabled(false);
        // An error part-way never leaves the grid or the pane frozen.
        const auto unlock = qScopeGuard([this] {
            gdSelected->setRedraw(true);
            setUpdatesEnabled(true);
        });
        gdSelected->setRedraw(false);
        RestoreGridHeader(gdSelected);
        // Set after RestoreGridHeader so the evaluation's price header replaces the header taken
        // from the settings.
        gdSelected->setColumnHeader(QStringLiteral("price"), ev.priceHeader);
        gdSelected->Clear(false);
        const CellFonts fonts = cellFonts(*gdSelected);
        fillEvaluatedGrid(ev, fonts.bold, fonts.plain);
    });
}

void LegsPane::fillEvaluatedGrid(const Evaluation& ev, const QFont& bold, const QFont& plain)
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (const EvalRow& r : ev.rows) {
        // Total and Hint rows are added as group rows with their own height; Missing rows are made
        // group rows only after their swatch is written.
        const bool group = r.kind == EvalRow::Total || r.kind == EvalRow::Hint;
        const int row = group ? gdSelected->AddRow(r.height, true) : gdSelected->AddRow();
        if (r.kind == EvalRow::Hint) {
            // A hint keeps the button face and grey text and ignores the row's back colour.
            gdSelected->CellDetails(row, 9, platform::GridValue::text(r.group.text), r.group.align, -1, face, grey);
            continue;
        }
        // Colours come as 0xRRGGBB values.
        const QColor back = QColor::fromRgb(r.backColor);
        if (r.kind == EvalRow::Total) {
            gdSelected->CellDetails(row, 9, platform::GridValue::text(r.group.text), r.group.align, -1, back,
                                    QColor::fromRgb(r.group.textColor), &bold);
            continue;
        }
        // The swatch goes in column 1 for both Missing and leg rows.
        gdSelected->CellDetails(row, 1, platform::GridValue::text(QString()), CellAlign::Left, -1,
                                QColor::fromRgb(r.swatchColor));
        if (r.kind == EvalRow::Missing) {
            gdSelected->setRowIsGroup(row, true);
            gdSelected->CellDetails(row, 9, platform::GridValue::text(r.group.text), r.group.align, -1, back,
                                    QColor::fromRgb(r.group.textColor), &bold);
            continue;
        }
        // A leg row writes its seven cells into columns 2 to 8, so r.cells must hold at least
        // seven.
        for (int c = 0; c < 7; ++c) {
            const EvalCell& cell = r.cells[c];
            gdSelected->CellDetails(row, c + 2, platform::GridValue::text(cell.text), cell.align, -1, back,
                                    cell.hasTextColor ? QColor::fromRgb(cell.textColor) : QColor(),
                                    cell.bold ? &bold : &plain);
        }
    }
}

void LegsPane::legGridMouseUp(platform::Grid* grid, int button, double x, double y)
{
    Procedure proc("frmStrategies", grid == gdParams ? "gdParams_MouseUp" : "gdSelected_MouseUp");
    // Only button 2 (the right button) opens the popup, and only on a grid with rows.
    if (button != 2 || grid->Rows() < 1)
        return;
    // An open editor is written first; one that refuses its text keeps the
    // popup away.
    if (!commitOpenEditors(proc))
        return;
    // The grid's own edit ends and the grid takes the focus before the menu shows, and m_popupGrid
    // remembers it so the chosen command works on this grid.
    TW_STEP(proc, grid->EndEdit());
    TW_STEP(proc, grid->setFocus(Qt::MouseFocusReason));
    TW_STEP(proc, {
        m_popupGrid = grid;
        const QPoint at = popupPoint(grid, x, y);
        m_cParamsMenu->ShowAt(at.x(), at.y());
    });
}

platform::Grid* LegsPane::activeLegGrid() const
{
    // m_commandGrid is set only while a popup command runs; being a QPointer, it reads as null
    // once that grid is destroyed.
    if (m_commandGrid != nullptr)
        return m_commandGrid;
    const QWidget* focus = QApplication::focusWidget();
    // Focus on gdParams or any child of it selects gdParams; any other focus, or none, gives
    // gdSelected.
    return focus != nullptr && (focus == gdParams || gdParams->isAncestorOf(focus)) ? gdParams : gdSelected;
}

void LegsPane::refreshLegGrids(const std::shared_ptr<ParamsCollection>& params)
{
    // Each selection is read before its grid is rebuilt and set again only when it was a real cell
    // (row and column at least 1).
    const int pr = gdParams->SelectedRow();
    const int pc = gdParams->SelectedCol();
    UpdateParamsList(*params);
    if (pr >= 1 && pc >= 1)
        gdParams->setCellSelected(pr, pc);
    const int sr = gdSelected->SelectedRow();
    const int sc = gdSelected->SelectedCol();
    session().SelectOptions(params);
    if (sr >= 1 && sc >= 1)
        gdSelected->setCellSelected(sr, sc);
}

void LegsPane::showLegs()
{
    shielded("frmStrategies.legsChanged", [this] {
        const auto params = session().selectedParams();
        // With no strategy selected nothing is redrawn.
        if (params == nullptr)
            return;
        UpdateParamsList(*params);
        session().SelectOptions(params);
    });
}

void LegsPane::showSelection()
{
    shielded("frmStrategies.tvStrategies_NodeClick", [this] {
        // A quantity refused is a matter of the strategy it was typed for.
        const auto noticeLegs = m_quantityNoticeLegs.lock();
        // The notice goes when the strategy it was raised for has expired (the weak pointer locks
        // to null) or is no longer the selected one.
        if (!m_quantityNotice.isEmpty() && (noticeLegs == nullptr || noticeLegs != session().selectedParams()))
            withdrawQuantityNotice();
        if (const auto params = session().selectedParams()) {
            UpdateParamsList(*params);
            session().SelectOptions(params);
            return;
        }
        // With no selected legs both grids are emptied and the session is told there is nothing to
        // evaluate; the sketch is cleared only while the session still has a selection.
        if (session().hasSelection())
            PLCStrategy->ClearLegs();
        gdParams->Clear(true);
        gdSelected->Clear(true);
        session().SelectOptions(nullptr);
    });
}

void LegsPane::AddNewParam()
{
    Procedure proc("frmStrategies", "AddNewParam");
    const auto params = session().selectedParams();
    if (params == nullptr)
        return;
    // Appends a long call leg.
    TW_STEP(proc, params->Add(LegKind::Call, LegPosition::Long, 0, 3, 1));
    // Set before the edit is announced.
    TW_STEP(proc, m_NewLegFlag = true);
    TW_STEP(proc, session().legsEdited(true));
}

void LegsPane::DeleteParams()
{
    Procedure proc("frmStrategies", "DeleteParams");
    const auto params = session().selectedParams();
    if (params == nullptr)
        return;
    platform::Grid* source = activeLegGrid();
    // gdParams lists leg n on row n from row 1, so the selected row is taken as the leg's index;
    // rows past Count(), such as the two hint rows, delete nothing.
    const int r = source->SelectedRow();
    if (r < 1 || r > params->Count())
        return;
    TW_STEP(proc, params->Remove(r));
    // Rebuilds the grids directly and then marks the strategies changed.
    TW_STEP(proc, refreshLegGrids(params));
    TW_STEP(proc, session().setStrategiesChanged(true));
}

void LegsPane::ShiftStrikes(int step)
{
    Procedure proc("frmStrategies", step > 0 ? "ShiftStrikesUp" : "ShiftStrikesDown");
    const auto params = session().selectedParams();
    if (params == nullptr)
        return;
    // A shift that moves a strike changes the library like any other edit
    // and is not to be lost at exit without a question.
    bool moved = false;
    TW_STEP(proc, {
        for (const auto& leg : *params) {
            // Stock legs have no strike and are never shifted.
            if (leg->ItemType() == LegKind::Stock)
                continue;
            const int16_t offset = shiftedOffset(leg->StrikePrice(), step);
            // If shiftedOffset leaves every strike where it was, moved stays false and legsEdited
            // is called with false.
            moved = moved || offset != leg->StrikePrice();
            leg->setStrikePrice(offset);
        }
    });
    TW_STEP(proc, session().legsEdited(moved));
}

void LegsPane::m_cParamsMenu_Click(int itemNumber)
{
    Procedure proc("frmStrategies", "m_cParamsMenu_Click");
    QString key;
    // Menu items are told apart by key, not by number; a key matched by no branch below does
    // nothing.
    TW_STEP(proc, key = m_cParamsMenu->KeyOfItem(itemNumber));
    // The commands work on the grid the menu was opened on, whatever holds
    // the focus while the menu is up.
    m_commandGrid = m_popupGrid;
    // Cleared on every way out, so activeLegGrid falls back to the focus once the command ends.
    const auto done = qScopeGuard([this] { m_commandGrid = nullptr; });
    if (key == QLatin1String("mnuParamsAdd")) {
        TW_STEP(proc, AddNewParam());
    } else if (key == QLatin1String("mnuParamsEdit")) {
        TW_STEP(proc, {
            platform::Grid* grid = activeLegGrid();
            grid->RequestEditAt(grid->SelectedRow(), grid->SelectedCol());
        });
    } else if (key == QLatin1String("mnuParamsDelete")) {
        TW_STEP(proc, DeleteParams());
    } else if (key == QLatin1String("mnuParams1StepUp")) {
        TW_STEP(proc, ShiftStrikes(1));
    } else if (key == QLatin1String("mnuParams1StepDown")) {
        TW_STEP(proc, ShiftStrikes(-1));
    } else if (key == QLatin1String("mnuParamsExportToExcel")) {
        TW_STEP(proc, ExportStrategyToExcel());
    }
}

// ---------------------------------------------------------------------------
// Export

namespace {

GridSnapshot snapshotOf(const platform::Grid& grid)
{
    GridSnapshot s;
    // Headers, rows and columns all count from 1, as in the grid.
    for (int c = 1; c <= grid.Columns(); ++c)
        s.headers.append(grid.ColumnHeader(c));
    for (int r = 1; r <= grid.Rows(); ++r) {
        std::vector<SheetSourceCell> row;
        row.reserve(static_cast<size_t>(grid.Columns()));
        for (int c = 1; c <= grid.Columns(); ++c) {
            SheetSourceCell cell;
            cell.text = grid.CellText(r, c);
            const QColor fore = grid.CellForeColor(r, c);
            cell.hasTextColor = fore.isValid();
            // The alpha byte is dropped: opaque red 0xFFFF0000 is stored as 0xFF0000; a cell with
            // no valid colour stores false and 0.
            cell.textColor = fore.isValid() ? (fore.rgb() & 0xFFFFFF) : 0;
            row.push_back(cell);
        }
        s.rows.push_back(std::move(row));
    }
    return s;
}

} // namespace

void LegsPane::ExportStrategyToExcel()
{
    Procedure proc("frmStrategies", "ExportStrategyToExcel");
    // The workbook shows what is typed into an open editor too.
    if (!commitOpenEditors(proc))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto pointer = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    platform::Workbook book;
    bool filled = false;
    TW_STEP(proc, filled = fillStrategySheet(snapshotOf(*gdSelected), book));
    // fillStrategySheet gives false when gdSelected has nothing to write.
    if (!filled) {
        TW_STEP(proc, dialogs().messageBox(QStringLiteral("There are no evaluated legs to export yet: open an option "
                                                          "chain and select a strategy first."),
                                           Msg::OkOnly | Msg::Information, appTitle()));
        return;
    }

    ExportOutcome out;
    TW_STEP(proc, {
        const QString strategy = session().selectedParams() != nullptr ? session().selectedCaption() : QString();
        const auto& s = session().ObjStock();
        out = saveStrategyWorkbook(book, exportFolder(), strategy, s != nullptr ? tickerOfCode(s->Code()) : QString(),
                                   s != nullptr ? s->StockDate() : 0.0);
    });
    // An empty path means nothing was saved, and out.message says why.
    if (out.path.isEmpty()) {
        TW_STEP(proc, dialogs().messageBox(out.message, Msg::OkOnly | Msg::Exclamation, appTitle()));
        return;
    }
    TW_STEP(proc, emit statusMessage(QStringLiteral(" Exported to ") + QDir::toNativeSeparators(out.path)));
    bool opened = false;
    TW_STEP(proc, opened = dialogs().openUrl(QUrl::fromLocalFile(out.path)));
    // Opening is left to the desktop; if it fails, the user is told where the file is.
    if (!opened)
        TW_STEP(proc, dialogs().messageBox(exportNotOpenedMessage(out.path), Msg::OkOnly | Msg::Information, appTitle()));
}

} // namespace tw
