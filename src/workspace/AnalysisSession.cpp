/*
 * Holds the state of one strategy analysis: the loaded stock and its quote lines, the strategy
 * library and the selected group or strategy, the pricing inputs, and which files the work was
 * read from or kept in. Most setters store a value and signal the change, plain ones directly and
 * the rest through announce. Evaluation runs in a fixed order: NewStockLoaded sets the calculation
 * price, signals the new stock, then UpdateLists filters the chain's calls and puts by exchange
 * when needed and SelectOptions prices the selected strategy's legs. Editor commits registered
 * with addEditorCommit are run in registration order by commitOpenEditors.
 */
#include "workspace/AnalysisSession.h"

#include "app/Procedure.h"
#include "model/OptionsCollection.h"
#include "model/StrategyTemplates.h"
#include "model/stock.h"
#include "workspace/ParameterRules.h"

#include <QScopeGuard>

namespace tw {

AnalysisSession::AnalysisSession(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("session"));
}

AnalysisSession::~AnalysisSession() = default;

// ---------------------------------------------------------------------------
// Chain

void AnalysisSession::setObjStock(std::shared_ptr<stock> s)
{
    m_stock = std::move(s);
    emit stockChanged();
}

void AnalysisSession::setQuoteLines(const marketdata::QuoteLines& lines)
{
    m_quoteLines = lines;
    emit quoteLinesChanged();
}

void AnalysisSession::setDataNotSaved(bool notSaved)
{
    announce(m_dataNotSaved, notSaved, &AnalysisSession::dataNotSavedChanged);
}

void AnalysisSession::setDataFile(const QString& path)
{
    announce(m_dataFile, path, &AnalysisSession::dataFileChanged);
}

// ---------------------------------------------------------------------------
// Where the work came from

bool AnalysisSession::workReadFrom(KeptFile::Kind kind, const QString& path)
{
    // A quotes file that m_kept does not take as kept work becomes the session's own data file;
    // any other kind, or kept quotes, leaves m_ownDataFile unchanged.
    const bool kept = m_kept.readFrom(kind, path);
    if (kind == KeptFile::Quotes && !kept)
        m_ownDataFile = path;
    return kept;
}

void AnalysisSession::workSavedTo(KeptFile::Kind kind, const QString& path, bool confirmed)
{
    // Read before savedTo or dropped are called, so it tells whether this kind was open before
    // this save.
    const bool kept = m_kept.isOpen(kind);
    if (confirmed)
        m_kept.savedTo(kind, path);
    else
        m_kept.dropped(kind);
    // Runs whether or not the save was confirmed, as long as the quotes were open as kept work.
    if (kind == KeptFile::Quotes && kept) {
        m_ownDataFile = path;
        setDataFile(path);
    }
}

void AnalysisSession::workDropped(KeptFile::Kind kind)
{
    m_kept.dropped(kind);
}

KeptPaths AnalysisSession::keepUnsavedWork()
{
    // Only unsaved work is handed over: strategies only while m_strategiesChanged is set, quotes
    // only while m_dataNotSaved is set and a stock is loaded. The library path always goes. The
    // pointers point into this session's own members.
    UnsavedWork work;
    work.library = m_libraryFile;
    if (m_strategiesChanged)
        work.strategies = m_library.get();
    if (m_dataNotSaved && m_stock != nullptr) {
        work.quotes = &m_quoteLines;
        work.ticker = tickerOfCode(m_stock->Code());
    }
    return m_kept.keepAtEnd(work);
}

// ---------------------------------------------------------------------------
// Library and selection

void AnalysisSession::setLibrary(std::shared_ptr<StrategyTypeCollection> library)
{
    m_library = std::move(library);
    emit libraryChanged();
}

StrategyTypeCollection& AnalysisSession::ensureLibrary()
{
    // The first call makes an empty library through setLibrary, so libraryChanged is emitted then
    // too.
    if (m_library == nullptr)
        setLibrary(std::make_shared<StrategyTypeCollection>());
    return *m_library;
}

void AnalysisSession::setLibraryFile(const QString& path, const QByteArray& stamp)
{
    // Stored before announce, so anything reacting to libraryFileChanged already finds the new
    // stamp.
    m_libraryFileStamp = stamp;
    announce(m_libraryFile, path, &AnalysisSession::libraryFileChanged);
}

void AnalysisSession::setStrategiesChanged(bool changed)
{
    announce(m_strategiesChanged, changed, &AnalysisSession::strategiesChangedChanged);
}

void AnalysisSession::setSelection(const QString& key, std::shared_ptr<StrategyType> group,
                                   std::shared_ptr<Strategy> strategy)
{
    m_selectedKey = key;
    // An empty key clears both the group and the strategy. A group wins over a strategy: with key
    // "a", group g and strategy s, the selection is g and no strategy.
    m_selectedGroup = key.isEmpty() ? nullptr : std::move(group);
    m_selectedStrategy = key.isEmpty() || m_selectedGroup != nullptr ? nullptr : std::move(strategy);
    emit selectionChanged();
}

void AnalysisSession::addEditorCommit(QObject* owner, std::function<bool(const LeaveQuestion&)> commit)
{
    // Entries are never removed here. commitOpenEditors runs them in this order and skips any
    // whose owner is null.
    m_editorCommits.emplace_back(owner, std::move(commit));
}

bool AnalysisSession::commitOpenEditors(const LeaveQuestion& leave)
{
    // A commit that selects or rebuilds on its way asks again: the editor
    // being committed answers for itself.
    if (m_committingEditors)
        return true;
    m_committingEditors = true;
    // Clears the flag on every way out, the early refusal included, so a later call is not taken
    // for a nested one.
    const auto done = qScopeGuard([this] { m_committingEditors = false; });
    for (const auto& [owner, commit] : m_editorCommits) {
        // The first refusal stops: its editor keeps the focus.
        if (owner != nullptr && !commit(leave))
            return false;
    }
    return true;
}

QString AnalysisSession::selectedCaption() const
{
    if (m_selectedGroup != nullptr)
        return m_selectedGroup->Caption();
    if (m_selectedStrategy != nullptr)
        return m_selectedStrategy->Caption();
    return QString();
}

std::shared_ptr<ParamsCollection> AnalysisSession::selectedParams() const
{
    // Only a selected strategy has parameters. With a group or nothing selected this is null, so
    // legsEdited does nothing and SelectOptions clears the evaluation.
    return m_selectedStrategy != nullptr ? m_selectedStrategy->Params() : nullptr;
}

QString AnalysisSession::selectedDescription() const
{
    if (m_selectedGroup != nullptr)
        return m_selectedGroup->Description();
    if (m_selectedStrategy != nullptr)
        return m_selectedStrategy->Description();
    return QString();
}

void AnalysisSession::setSelectedDescription(const QString& rtf)
{
    if (m_selectedGroup != nullptr)
        m_selectedGroup->setDescription(rtf);
    else if (m_selectedStrategy != nullptr)
        m_selectedStrategy->setDescription(rtf);
    else
        return;
    emit descriptionChanged();
}

void AnalysisSession::legsEdited(bool markChanged)
{
    // With no strategy selected nothing is signalled and the library is not marked changed.
    if (selectedParams() == nullptr)
        return;
    emit legsChanged();
    if (markChanged)
        setStrategiesChanged(true);
}

// ---------------------------------------------------------------------------
// Pricing inputs

void AnalysisSession::setModel(int model)
{
    announce(m_model, model, &AnalysisSession::modelChanged);
}

void AnalysisSession::setSteps(int steps)
{
    announce(m_steps, steps, &AnalysisSession::stepsChanged);
}

void AnalysisSession::setVolatility(double percent)
{
    announce(m_volatility, percent, &AnalysisSession::volatilityChanged);
}

void AnalysisSession::setInterestRate(double percent)
{
    announce(m_interestRate, percent, &AnalysisSession::interestRateChanged);
}

void AnalysisSession::setDividends(double fraction)
{
    announce(m_dividends, fraction, &AnalysisSession::dividendsChanged);
}

void AnalysisSession::setPriceSource(PriceSource source)
{
    announce(m_priceSource, source, &AnalysisSession::priceSourceChanged);
}

void AnalysisSession::setCalculationMode(int mode)
{
    announce(m_calculationMode, mode, &AnalysisSession::calculationModeChanged);
}

QString AnalysisSession::calculationModeCaption() const
{
    // Any value other than the two known modes gives "Invalid mode".
    switch (m_calculationMode) {
    case CalculationMode::ProfitLoss:
        return QStringLiteral("Profit/Loss");
    case CalculationMode::PositionWorth:
        return QStringLiteral("Position worth");
    default:
        return QStringLiteral("Invalid mode");
    }
}

void AnalysisSession::setExchange(const QString& exchange)
{
    announce(m_exchange, exchange, &AnalysisSession::exchangeChanged);
}

void AnalysisSession::setPLSign(bool on)
{
    announce(m_plSign, on, &AnalysisSession::plSignChanged);
}

void AnalysisSession::restoreTickerSettings(double volatilityPercent, double dividendsPercent)
{
    // Set directly, without announce or the single change signals. Dividends are kept as a
    // fraction: 2.5 percent is stored as 0.025, while the signal carries both values as percents.
    m_volatility = volatilityPercent;
    m_dividends = dividendsPercent / 100.0;
    emit tickerSettingsRestored(volatilityPercent, dividendsPercent);
}

// ---------------------------------------------------------------------------
// Evaluation

PricingContext AnalysisSession::pricingContext() const
{
    PricingContext c;
    c.model = m_model;
    c.steps = m_steps;
    c.dividends = m_dividends;
    return c;
}

EvaluationInputs AnalysisSession::evaluationInputs() const
{
    EvaluationInputs in;
    // Raw pointers borrowed from the session's shared pointers; they stay valid only while those
    // are not replaced.
    in.objStock = m_stock.get();
    in.calls = m_calls.get();
    in.puts = m_puts.get();
    in.calcStockPrice = m_calcStockPrice;
    in.source = m_priceSource;
    in.mode = m_calculationMode;
    in.volatilityPercent = m_volatility;
    in.interestPercent = m_interestRate;
    in.pricing = pricingContext();
    in.exchange = m_exchange;
    in.locale = QLocale();
    return in;
}

void AnalysisSession::SelectCalcStockPrice()
{
    Procedure proc("frmStrategies", "SelectCalcStockPrice");
    TW_STEP(proc, {
        double price = 0;
        if (m_stock != nullptr) {
            // BidAsk takes the midpoint: bid 10.00 and ask 10.50 give 10.25. Any other source uses
            // the stock's price. With no stock, or a zero price, the value becomes 1e-06, so it is
            // never zero.
            price = m_priceSource == PriceSource::BidAsk ? (m_stock->Bid() + m_stock->Ask()).toDouble() / 2.0
                                                         : m_stock->Price().toDouble();
        }
        m_calcStockPrice = price == 0 ? 1e-06 : price;
        emit calcStockPriceChanged(m_calcStockPrice);
    });
}

void AnalysisSession::NewStockLoaded()
{
    Procedure proc("frmStrategies", "NewStockLoaded");
    // The price is set first, so handlers of stockLoaded already find it. The lists are filtered
    // and the strategy evaluated last.
    TW_STEP(proc, SelectCalcStockPrice());
    TW_STEP(proc, emit stockLoaded());
    TW_STEP(proc, UpdateLists());
}

void AnalysisSession::UpdateLists()
{
    Procedure proc("frmStrategies", "UpdateLists");
    // The sides of a chain do not change once read: they are filtered again
    // for another chain, other sides or another exchange only (a big chain
    // takes a noticeable time, and every pricing setting comes here).
    const auto filteredFrom = [](const std::weak_ptr<OptionsCollection>& from,
                                 const std::shared_ptr<OptionsCollection>& side) {
        // Weak pointers tell which side objects were filtered without keeping them alive. An
        // expired one means the chain it came from is gone, so the sides are filtered again.
        return !from.expired() && from.lock() == side;
    };
    // Filters again when no sides have been filtered yet, when the exchange has changed, or when
    // the stock's Calls or Puts objects are not the ones filtered before. Otherwise the earlier
    // results are reused.
    if (m_stock != nullptr
        && (m_calls == nullptr || m_puts == nullptr || m_filteredExchange != m_exchange
            || !filteredFrom(m_filteredCalls, m_stock->Calls()) || !filteredFrom(m_filteredPuts, m_stock->Puts()))) {
        TW_STEP(proc, {
            m_calls = m_stock->Calls()->ExchangeFilter(m_exchange);
            m_puts = m_stock->Puts()->ExchangeFilter(m_exchange);
            m_filteredCalls = m_stock->Calls();
            m_filteredPuts = m_stock->Puts();
            m_filteredExchange = m_exchange;
        });
    }
    // Runs on every call, whether or not the sides were filtered again, so each change to a
    // pricing setting prices the strategy again.
    TW_STEP(proc, SelectOptions(selectedParams()));
}

void AnalysisSession::SelectOptions(const std::shared_ptr<ParamsCollection>& Params)
{
    Procedure proc("frmStrategies", "SelectOptions");
    // Without a selected strategy or a stock, the chart legs are dropped as well as the
    // evaluation.
    if (Params == nullptr || m_stock == nullptr) {
        // A chart window opened now has nothing to draw either.
        TW_STEP(proc, m_chartLegs.reset());
        TW_STEP(proc, emit evaluationCleared());
        return;
    }
    Evaluation ev;
    TW_STEP(proc, ev = EvaluateStrategy(*Params, evaluationInputs()));
    // The total is kept as the strategy's starting price, and the legs for a chart window opened
    // later.
    TW_STEP(proc, {
        m_startStrategyPrice = ev.total;
        m_chartLegs = ev.legs;
    });
    TW_STEP(proc, emit evaluated(ev));
}

} // namespace tw
