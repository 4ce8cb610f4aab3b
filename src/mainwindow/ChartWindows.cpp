// The main window's list of 2-D chart windows, the Windows menu and window
// list, where new chart windows open, and the side-by-side start places of
// the main and the 3-D window.

#include "mainwindow/frmStrategies.h"

#include "app/CFormRestore.h"
#include "app/Convert.h"
#include "app/Procedure.h"
#include "charts/frm3dChart.h"
#include "charts/frmChart.h"
#include "mainwindow/MenuTables.h"
#include "mainwindow/StartupSettings.h"
#include "model/stock.h"
#include "platform/PopupMenu.h"
#include "platform/WindowGeometry.h"
#include "workspace/AnalysisSession.h"

#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace tw {

// Looks a chart up by its bare key (such as "C0", with no menu prefix) with a linear search over
// m_Charts in opening order, returning the first match. A key that was never added or was already
// removed gives nullptr, so every caller must check the result.
frmChart* frmStrategies::chartByKey(const QString& key) const
{
    for (const auto& entry : m_Charts) {
        if (entry.first == key)
            return entry.second;
    }
    return nullptr;
}

void frmStrategies::connectSession()
{
    // Every open 2-D chart window follows what the session announces; the
    // 3-D window reads the rest through the chart host.
    connect(m_session, &AnalysisSession::evaluated, this, [this](const Evaluation& ev) { showEvaluation(ev); });
    // Clearing the evaluation empties the legs of the 3-D window and of every 2-D chart in one
    // place, clearChartLegs.
    connect(m_session, &AnalysisSession::evaluationCleared, this, [this] { clearChartLegs(); });
    // Each open chart gets the new price, date and ticker, and the 3-D window gets the ticker.
    // When the session holds no stock, every window keeps what it already shows.
    connect(m_session, &AnalysisSession::stockLoaded, this, [this] {
        shielded("frmStrategies.NewStockLoaded", [&] {
            const auto& s = m_session->ObjStock();
            if (s == nullptr)
                return;
            forEachChart([this](frmChart* chart) { showStockIn(chart); });
            frm3dChart::instance()->setStockTicker(s->Code());
        });
    });
    // Model codes outside 0 to 2 are dropped, so the charts keep their previous model.
    // AddNewCustomChart applies the same range to a newly opened chart.
    connect(m_session, &AnalysisSession::modelChanged, this, [this](int model) {
        if (model >= 0 && model <= 2)
            shielded("frmStrategies.cmbModel_Click",
                     [&] { forEachChart([&](frmChart* c) { c->setUseOptionsModel(model); }); });
    });
    connect(m_session, &AnalysisSession::stepsChanged, this, [this](int steps) {
        shielded("frmStrategies.UpdateSteps", [&] { forEachChart([&](frmChart* c) { c->setBinominalSteps(steps); }); });
    });
    connect(m_session, &AnalysisSession::dividendsChanged, this, [this](double dividends) {
        shielded("frmStrategies.UpdateDividends",
                 [&] { forEachChart([&](frmChart* c) { c->setDividends(dividends); }); });
    });
    // The caption is stored once in a ChartHost static for the charts to read; it is not pushed to
    // each window.
    connect(m_session, &AnalysisSession::calculationModeChanged, this,
            [this] { ChartHost::CalculationModeCaption = m_session->calculationModeCaption(); });
}

// The price comes from the session's calcStockPrice rather than from the stock object. Without a
// stock the chart is left unchanged, so this can be called at any time.
void frmStrategies::showStockIn(frmChart* chart) const
{
    const auto& s = m_session->ObjStock();
    if (s == nullptr)
        return;
    chart->setStockPrice(m_session->calcStockPrice());
    chart->setStockDate(s->StockDate());
    chart->setStockTicker(s->Code());
}

// The 3-D window's fields are all set before UpdateChart, so its redraw uses the new dates, legs,
// volatility and rate together. The 2-D charts then get the session's chartLegs rather than
// ev.legs.
void frmStrategies::showEvaluation(const Evaluation& ev)
{
    shielded("frmStrategies.SelectOptions", [&] {
        frm3dChart* chart3d = frm3dChart::instance();
        chart3d->mMaxDate = ev.maxDate;
        chart3d->mLines = ev.legs;
        chart3d->mVolatility = m_session->volatility();
        chart3d->mInterestRate = m_session->interestRate();
        chart3d->UpdateChart();
    });
    shielded("frmStrategies.SelectOptions",
             [&] { forEachChart([this](frmChart* chart) { chart->setOptions(m_session->chartLegs()); }); });
}

// Undoes showEvaluation. The 3-D window drops its lines and gets its default title back before it
// redraws, and each 2-D chart gets an empty LegsArray.
void frmStrategies::clearChartLegs()
{
    shielded("frmStrategies.SelectOptions", [&] {
        frm3dChart* chart3d = frm3dChart::instance();
        chart3d->mLines.reset();
        chart3d->setWindowTitle(QStringLiteral("3D chart"));
        chart3d->UpdateChart();
    });
    shielded("frmStrategies.SelectOptions",
             [&] { forEachChart([](frmChart* chart) { chart->setOptions(LegsArray()); }); });
}

// A positive AsNumber reopens the chart saved under that number; RestoreParams and cascadeNewChart
// both read it. The key comes from m_ChartCounter before the increment, so the first chart is "C0"
// and the next "C1". The counter never goes down, so a key freed by RemoveChart is never used
// again.
void frmStrategies::AddNewCustomChart(int32_t AsNumber)
{
    Procedure proc("frmStrategies", "AddNewCustomChart");
    // Declared outside the steps because every later step uses the window and its key.
    frmChart* chart = nullptr;
    QString key;
    TW_STEP(proc, {
        chart = new frmChart(this);
        key = QStringLiteral("C%1").arg(m_ChartCounter);
    });
    // Shows the charts heading again; RemoveChart hides it when the last chart goes.
    TW_STEP(proc, m_cMenu->setItemVisible(m_cMenu->IndexOfKey(QStringLiteral("mnuChartsTOP")), true));
    // The first caption is computed from this title alone. refreshChartEntries corrects it once
    // the window is in the list beside the others.
    TW_STEP(proc, m_cMenu->AddItem(chartEntryCaptions({chart->windowTitle()}).constFirst(), QString(), 0,
                                   m_cMenu->IndexOfKey(QStringLiteral("mnuWindowsTOP")), 40, false, true,
                                   QLatin1String(ChartWindowKeyPrefix) + key));
    // The list, the caption map and the counter change together, so each listed key has a caption
    // that refreshChartEntries can read.
    TW_STEP(proc, {
        m_Charts.append({key, chart});
        m_chartCaptions.insert(key, chart->windowTitle());
        ++m_ChartCounter;
    });
    // Runs after the list holds the new key, so its menu item is found and renumbered together
    // with the others.
    TW_STEP(proc, refreshChartEntries());
    // The tag is the key that cascadeNewChart records in m_newChartKeys.
    TW_STEP(proc, {
        chart->setTag(key);
        chart->RestoreParams(AsNumber);
    });
    // Comes after RestoreParams because cascadeNewChart asks placeRestored() whether a saved place
    // was applied.
    TW_STEP(proc, cascadeNewChart(chart, AsNumber));
    // The new window missed the session's earlier signals, so the stock, steps, model and legs are
    // pushed to it here.
    TW_STEP(proc, showStockIn(chart));
    TW_STEP(proc, {
        chart->setBinominalSteps(m_session->steps());
        const int model = m_session->model();
        if (model >= 0 && model <= 2)
            chart->setUseOptionsModel(model);
        chart->setOptions(m_session->chartLegs());
    });
    // A window the start reopens (a number of the last run) leaves the
    // keyboard with the main window.
    TW_STEP(proc, AsNumber > 0 ? showWithoutKeyboard(chart) : chart->show());
}

// The attribute is cleared right after show, so a later show or raise of the same window activates
// it as usual.
void frmStrategies::showWithoutKeyboard(QWidget* window)
{
    // The window manager is told not to give it the keyboard when it maps it.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

// An empty tag or a missing menu ends the call at once. A tag with no caption record, such as a
// chart already removed, is ignored by the find.
void frmStrategies::CustomChartCaptionChanged(const QString& ChartTag, const QString& NewCaption)
{
    Procedure proc("frmStrategies", "CustomChartCaptionChanged");
    if (ChartTag.isEmpty() || m_cMenu == nullptr)
        return;
    TW_STEP(proc, {
        // A chart captions itself at every redraw (many while its scroll bar
        // is dragged); the menu changes only with the text.
        const auto it = m_chartCaptions.find(ChartTag);
        if (it != m_chartCaptions.end() && *it != NewCaption) {
            *it = NewCaption;
            refreshChartEntries();
        }
    });
}

// Captions are gathered in m_Charts order, so entries.at(i) belongs to m_Charts.at(i).
// chartEntryCaptions gets every caption at once, so one entry can depend on the others, as with
// shared titles.
void frmStrategies::refreshChartEntries()
{
    QStringList captions;
    for (const auto& entry : std::as_const(m_Charts))
        captions.append(m_chartCaptions.value(entry.first));
    const QStringList entries = chartEntryCaptions(captions);
    for (qsizetype i = 0; i < m_Charts.size(); ++i) {
        // Items whose index is not above 0 are skipped. A caption is written only when it differs
        // from the current one.
        const int item = m_cMenu->IndexOfKey(QLatin1String(ChartWindowKeyPrefix) + m_Charts.at(i).first);
        if (item > 0 && m_cMenu->ItemCaption(item) != entries.at(i))
            m_cMenu->setItemCaption(item, entries.at(i));
    }
}

// New charts open one cascade step down and right of the last chart this method placed itself,
// avoiding the visible charts in taken.
void frmStrategies::cascadeNewChart(frmChart* chart, int32_t AsNumber)
{
    // A chart of the last run goes back where it was; the first chart of a
    // start without one goes beside the main window.
    if (chart->placeRestored() || AsNumber == 1)
        return;
    // The normal outer rectangles of every other visible chart, given to cascadedPlace as places
    // already taken.
    QList<QRect> taken;
    frmChart* last = nullptr;
    for (const auto& entry : std::as_const(m_Charts)) {
        frmChart* other = entry.second;
        if (other == nullptr || other == chart || !other->isVisible())
            continue;
        taken.append(platform::normalOuterPixels(other));
        // Only charts that this method placed can serve as the anchor. The last such chart in list
        // order wins, and restored charts never do.
        if (m_newChartKeys.contains(entry.first))
            last = other;
    }
    // Recorded after the loop, so the chart can never be its own anchor.
    m_newChartKeys.insert(chart->Tag());
    const QRect own = platform::normalOuterPixels(chart);
    // Example: the last chart sits at (100,80) and the step is 24, so the corner is (124,104).
    // With no anchor, the chart's own top-left is used.
    const int step = cascadeStep(last != nullptr ? last : chart);
    const QPoint corner =
        last != nullptr ? platform::normalOuterPixels(last).topLeft() + QPoint(step, step) : own.topLeft();
    const QRect place = cascadedPlace(own.size(), corner, step, platform::workArea(chart), taken);
    // If the computed place equals where the chart already is, it is left untouched.
    if (place == own)
        return;
    // restorePlace takes twips. At 15 twips per pixel, (124,104) becomes (1860,1560).
    const double tpp = twipsPerPixel();
    CFormRestore::restorePlace(chart, QRectF(place.x() * tpp, place.y() * tpp, place.width() * tpp,
                                             place.height() * tpp));
}

// Example: font height 16 and the chart's frame top is 0 because it is not framed yet. If the main
// window's top margin is 30, the step is 30. If that is also under 16, the style's title bar
// height is used.
int frmStrategies::cascadeStep(const QWidget* framed) const
{
    // A title bar: the window manager's, or the style's where the frame has
    // none (no frame, or a border too thin to carry a caption). The chart
    // before may not be framed yet (opened a moment ago on a busy machine);
    // the main window, whose menu or toolbar is being used, is.
    int frameTop = platform::frameMargins(framed).top();
    if (frameTop < fontMetrics().height())
        frameTop = platform::frameMargins(this).top();
    return frameTop >= fontMetrics().height() ? frameTop : style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

// Collects the main window, every chart and the 3-D window in that order, with their places, moved
// flags and outer minimum sizes.
void frmStrategies::spreadRestoredWindows()
{
    // The main window lies under all of them and keeps its place; the chart
    // windows open in their order, the 3-D window after them.
    const auto least = [](const QWidget* w) { return w->minimumSize().grownBy(platform::frameMargins(w)); };
    QList<QWidget*> windows{this};
    // The main window is always marked as not moved.
    QList<StartPlace> places{{platform::normalOuterPixels(this), false, least(this)}};
    for (const auto& entry : std::as_const(m_Charts)) {
        if (entry.second != nullptr) {
            windows.append(entry.second);
            places.append({platform::normalOuterPixels(entry.second), entry.second->placeMoved(), least(entry.second)});
        }
    }
    frm3dChart* chart3d = frm3dChart::instance();
    windows.append(chart3d);
    places.append({platform::normalOuterPixels(chart3d), chart3d->placeMoved(), least(chart3d)});
    // When no window was moved, all of them keep their places.
    if (std::none_of(places.begin(), places.end(), [](const StartPlace& p) { return p.moved; }))
        return;
    // spreadStartPlaces returns one rectangle per entry in places, so index i matches
    // windows.at(i). Only rectangles that changed are applied.
    const QList<QRect> spread = spreadStartPlaces(places, cascadeStep(this), platform::workAreas());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (spread.at(i) != places.at(i).place)
            platform::setOuterPixels(windows.at(i), spread.at(i));
    }
}

// Besides the list, this clears the chart's Windows menu item, its caption and anchor records, and
// its entry in the window list menu.
void frmStrategies::RemoveChart(const QString& Tag)
{
    Procedure proc("frmStrategies", "RemoveChart");
    // A key that is not in the list (a window closed twice, a stray call)
    // changes nothing.
    TW_STEP(proc, {
        for (qsizetype i = 0; i < m_Charts.size(); ++i) {
            if (m_Charts.at(i).first == Tag) {
                // Keys are unique because of the counter, so stopping at the first match is
                // enough.
                m_Charts.removeAt(i);
                break;
            }
        }
    });
    TW_STEP(proc, m_cMenu->RemoveItem(QLatin1String(ChartWindowKeyPrefix) + Tag));
    TW_STEP(proc, {
        // A window whose caption another one shared loses its number.
        m_newChartKeys.remove(Tag);
        if (m_chartCaptions.remove(Tag) > 0)
            refreshChartEntries();
    });
    TW_STEP(proc, {
        if (m_Charts.isEmpty())
            m_cMenu->setItemVisible(m_cMenu->IndexOfKey(QStringLiteral("mnuChartsTOP")), false);
    });
    // The window list menu uses the same prefixed key as the Windows menu.
    TW_STEP(proc, m_cChartList->RemoveItem(QLatin1String(ChartWindowKeyPrefix) + Tag));
}

// The window is restored from minimised first, so what is shown, raised and activated is its
// normal state.
void frmStrategies::Select3DChart()
{
    Procedure proc("frmStrategies", "Select3DChart");
    TW_STEP(proc, {
        frm3dChart* chart3d = frm3dChart::instance();
        if (chart3d->isMinimized())
            platform::setWindowStateCode(chart3d, platform::StateNormal);
        chart3d->show();
        chart3d->raise();
        chart3d->activateWindow();
    });
}

// Same order as Select3DChart, applied to the main window.
void frmStrategies::SelectStrategiesForm()
{
    Procedure proc("frmStrategies", "SelectStrategiesForm");
    TW_STEP(proc, {
        if (isMinimized())
            platform::setWindowStateCode(this, platform::StateNormal);
        show();
        raise();
        activateWindow();
    });
}

// The owner is set first. The list is then rebuilt on every call, so it shows the windows open
// right now.
void frmStrategies::ShowWindowListMenu(int32_t x, int32_t y, QWidget* Owner)
{
    Procedure proc("frmStrategies", "ShowWindowListMenu");
    TW_STEP(proc, m_cChartList->setOwnerWindow(Owner));
    TW_STEP(proc, RecreateChartListMenu());
    TW_STEP(proc, m_cChartList->ShowAt(x, y));
}

// A heading, then the main window, then the 3-D window, then the charts in opening order.
void frmStrategies::RecreateChartListMenu()
{
    Procedure proc("frmStrategies", "RecreateChartListMenu");
    TW_STEP(proc, m_cChartList->ClearItems());
    TW_STEP(proc, m_cChartList->AddItem(QStringLiteral("-Opened charts"), QString(), 0, 0, -1, false, true,
                                        QStringLiteral("mnuChartsTOP")));
    TW_STEP(proc, m_cChartList->AddItem(QStringLiteral("Main window"), QString(), 0, 0, 42, false, true,
                                        QStringLiteral("mnuMainForm")));
    // loaded() can return null. Then, or when the 3-D window is hidden, it gets no entry.
    TW_STEP(proc, {
        frm3dChart* chart3d = frm3dChart::loaded();
        if (chart3d != nullptr && chart3d->isVisible())
            m_cChartList->AddItem(chart3d->windowTitle(), QString(), 0, 0, 31, false, true,
                                  QStringLiteral("mnu3DChart"));
    });
    // Null charts are skipped. Captions come from the windows' current titles, not from
    // m_chartCaptions.
    TW_STEP(proc, {
        QStringList keys, captions;
        for (const auto& [key, chart] : std::as_const(m_Charts)) {
            if (chart != nullptr) {
                keys.append(key);
                captions.append(chart->windowTitle());
            }
        }
        const QStringList entries = chartEntryCaptions(captions);
        for (qsizetype i = 0; i < keys.size(); ++i)
            m_cChartList->AddItem(entries.at(i), QString(), 0, 0, 40, false, true,
                                  QLatin1String(ChartWindowKeyPrefix) + keys.at(i));
    });
}

// Any key other than the two fixed ones, the heading included, goes to showChartWindow. There a
// key that names no chart does nothing.
void frmStrategies::m_cChartList_Click(int itemNumber)
{
    Procedure proc("frmStrategies", "m_cChartList_Click");
    QString key;
    TW_STEP(proc, key = m_cChartList->KeyOfItem(itemNumber));
    if (key == QLatin1String("mnu3DChart")) {
        TW_STEP(proc, Select3DChart());
    } else if (key == QLatin1String("mnuMainForm")) {
        TW_STEP(proc, SelectStrategiesForm());
    } else {
        TW_STEP(proc, showChartWindow(key));
    }
}

void frmStrategies::showChartWindow(const QString& entryKey)
{
    // Strips the prefix to get the bare key that chartByKey compares with.
    frmChart* chart = chartByKey(entryKey.mid(int(qstrlen(ChartWindowKeyPrefix))));
    if (chart == nullptr)
        return;
    if (chart->isMinimized())
        platform::setWindowStateCode(chart, platform::StateNormal);
    chart->raise();
    chart->activateWindow();
}

// Places the main window and the 3-D window side by side across the work area of the main window's
// screen.
void frmStrategies::TileWindows()
{
    Procedure proc("frmStrategies", "TileWindows");
    TW_STEP(proc, {
        const QRect area = platform::workArea(this);
        const double tpp = twipsPerPixel();
        // The work area's edges in twips, rounded to whole twips.
        const TiledPlaces places = tiledPlaces(
            static_cast<float>(roundHalfEven(area.left() * tpp)), static_cast<float>(roundHalfEven(area.top() * tpp)),
            static_cast<float>(roundHalfEven((area.left() + area.width()) * tpp)),
            static_cast<float>(roundHalfEven((area.top() + area.height()) * tpp)));
        platform::setWindowStateCode(this, platform::StateNormal);
        CFormRestore::restorePlace(this, places.main);
        // The 3-D window starts where the main window really ends: on a
        // narrow work area the main window keeps its minimum width, and the
        // 3-D window must not lie over it.
        QRectF chart3d = places.chart3d;
        const double mainRight = platform::outerTwips(this).right();
        if (mainRight > chart3d.left() && mainRight < chart3d.right())
            chart3d.setLeft(mainRight);
        CFormRestore::restorePlace(frm3dChart::instance(), chart3d);
    });
}

// These host accessors all read straight from the session, so charts see its current values.
std::shared_ptr<stock> frmStrategies::hostStock() const
{
    return m_session->ObjStock();
}

double frmStrategies::hostCalcStockPrice() const
{
    return m_session->calcStockPrice();
}

double frmStrategies::hostStartStrategyPrice() const
{
    return m_session->startStrategyPrice();
}

double frmStrategies::hostDividends() const
{
    return m_session->dividends();
}

int32_t frmStrategies::hostSteps() const
{
    return m_session->steps();
}

int32_t frmStrategies::hostModel() const
{
    return m_session->model();
}

bool frmStrategies::hostPLSign() const
{
    return m_session->plSign();
}

} // namespace tw
