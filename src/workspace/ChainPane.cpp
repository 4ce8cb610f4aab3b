// The chain pane: the "Stock", "Calls" and "Puts" pages, the quote labels,
// the two chain grids and their popup.

#include "workspace/ChainPane.h"

#include "app/CAppSettings.h"
#include "app/Convert.h"
#include "app/Dialogs.h"
#include "app/Procedure.h"
#include "app/Tools.h"
#include "model/Evaluation.h"
#include "model/OptionsCollection.h"
#include "model/StrategyTemplates.h"
#include "model/stock.h"
#include "platform/ElidedLabel.h"
#include "platform/Grid.h"
#include "platform/PopupMenu.h"
#include "platform/TabStrip.h"
#include "platform/WrappedLabel.h"
#include "workspace/AnalysisSession.h"
#include "workspace/GridLayouts.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace tw {

namespace {

// The texts the status line remembers for the withdrawal of a newer one.
constexpr qsizetype kStatusTextsKept = 16;

// Lets the window repaint (status texts during a long fill) without letting
// any user command run in the middle of it.
void repaintPending()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The rows of a chain grid: one per option of a side of the chain, in chain
// order, read from the options when the grid shows them (a big index's chain
// has a hundred thousand). The side is never changed once parsed.
class ChainRows : public platform::GridRowSource {
public:
    // The two row colours are turned into QColors once here, not for every cell, and the fonts are
    // copied so that the pointers look() hands out stay valid for as long as this row source
    // lives.
    ChainRows(std::shared_ptr<const OptionsCollection> side, uint32_t oddBgr, uint32_t evenBgr, const CellFonts& fonts)
        : m_side(std::move(side)), m_odd(colorFromBgr(oddBgr)), m_even(colorFromBgr(evenBgr)), m_fonts(fonts)
    {
    }

    // One grid row per option of the side, so the row count follows the side's own Count.
    int rowCount() const override { return m_side->Count(); }

    platform::GridValue value(int row, int col) const override
    {
        using V = platform::GridValue;
        // Grid rows are counted from 1, so row 1 reads the first option; the option is reached by
        // offsetting the side's begin iterator on each call, and the element is dereferenced twice
        // to get the OptionItem.
        const OptionItem& o = **(m_side->begin() + (row - 1));
        // Columns 1 to 10 map to the option's fields; any other column, such as 0, gets an empty
        // value.
        switch (col) {
        case 1:
            return V::text(o.Code());
        case 2:
            return V::money(o.StrikePrice().raw());
        case 3:
            return V::date(o.ExpirationDate());
        case 4:
            return V::money(o.LastSale().raw());
        case 5:
            return V::text(o.Net());
        case 6:
            return V::money(o.Bid().raw());
        case 7:
            return V::money(o.Ask().raw());
        case 8:
            return V::integer(o.Volume());
        case 9:
            return V::integer(o.OpenInt());
        case 10:
            return V::text(o.StockExchange());
        default:
            return {};
        }
    }

    platform::GridCellLook look(int row, int col) const override
    {
        // The code in bold; the code and the exchange left, the figures
        // right; the row colours alternate from the first.
        platform::GridCellLook l;
        l.align = (col == 1 || col == 10) ? platform::Grid::DtLeft : platform::Grid::DtRight;
        // Rows start at 1, so rows 1, 3, 5 take the odd colour and rows 2, 4 take the even one.
        l.back = row % 2 == 1 ? m_odd : m_even;
        l.fore = Qt::black;
        l.font = col == 1 ? &m_fonts.bold : &m_fonts.plain;
        return l;
    }

private:
    // Held as a shared pointer to const, so the side stays alive as long as a grid keeps this row
    // source, even if the session's stock is replaced.
    std::shared_ptr<const OptionsCollection> m_side;
    QColor m_odd;
    QColor m_even;
    CellFonts m_fonts;
};

} // namespace

// The controls are made before they are connected, because connectControls uses every pointer
// createControls sets.
ChainPane::ChainPane(AnalysisSession& session, QWidget* host)
    : WorkspacePane(session, host, QStringLiteral("ChainPane"))
{
    createControls();
    connectControls();
}

ChainPane::~ChainPane() = default;

void ChainPane::createControls()
{
    // Helpers that make a captioned label or button under `parent`, passing it through named with
    // the name `n`.
    const auto label = [this](QWidget* parent, const char* n, const char* caption) {
        return named(new QLabel(QString::fromUtf8(caption), parent), n);
    };
    const auto button = [this](QWidget* parent, const char* n, const char* caption) {
        return named(new QPushButton(QString::fromUtf8(caption), parent), n);
    };
    // The quote line; the stock's name gives way where the line is short.
    lblStockValue = named(new platform::ElidedLabel(this), "lblStockValue");
    lblPriceValue = label(this, "lblPriceValue", "");
    lblDateValue = label(this, "lblDateValue", "");
    QFont bold = lblStockValue->font();
    bold.setBold(true);
    // All three quote-line labels get the same bold copy of the stock label's font.
    for (QLabel* l : {lblStockValue, lblPriceValue, lblDateValue})
        l->setFont(bold);

    // The order of AddTab gives the numbers used everywhere else: 1 "Stock", 2 "Calls", 3 "Puts".
    tabOptionsNew = named(new platform::TabStrip(this), "tabOptionsNew");
    tabOptionsNew->AddTab(QStringLiteral("Stock"));
    tabOptionsNew->AddTab(QStringLiteral("Calls"));
    tabOptionsNew->AddTab(QStringLiteral("Puts"));
    // The pages over the tab strip's client area.
    fraStock = named(new QFrame(this), "fraStock");
    // The grids are children of the pane, not of fraStock, so that each one can be a page of its
    // own beside the stock frame.
    gdCalls = named(new platform::Grid(this), "gdCalls");
    gdPuts = named(new platform::Grid(this), "gdPuts");

    lblTicker = label(fraStock, "lblTicker", "Stock");
    txtTicker = named(new QLineEdit(fraStock), "txtTicker");
    cmdDownload = button(fraStock, "cmdDownload", "Download");
    cmdLookup = button(fraStock, "cmdLookup", "Lookup");
    cmdLoad = button(fraStock, "cmdLoad", "Load from file");
    cmdSave = button(fraStock, "cmdSave", "Save to file");
    lblBid = label(fraStock, "lblBid", "Bid:");
    lblBidValue = label(fraStock, "lblBidValue", "");
    lblAsk = label(fraStock, "lblAsk", "Ask:");
    lblAskValue = label(fraStock, "lblAskValue", "");
    lblNet = label(fraStock, "lblNet", "Change:");
    lblNetValue = label(fraStock, "lblNetValue", "");
    lblVolume = label(fraStock, "lblVolume", "Volume:");
    lblVolumeValue = label(fraStock, "lblVolumeValue", "");
    lblSize = label(fraStock, "lblSize", "Size:");
    lblSizeValue = label(fraStock, "lblSizeValue", "");
    // The window's status line lies on the pane, under the tab strip, so it
    // is seen whatever tab is open.
    lblTickerStatus = named(new platform::WrappedLabel(this), "lblTickerStatus");
    // The pages are raised after the status line is made, so they stack above every sibling
    // created before them.
    for (QWidget* w : {static_cast<QWidget*>(fraStock), static_cast<QWidget*>(gdCalls), static_cast<QWidget*>(gdPuts)})
        w->raise();
    cmdSave->setEnabled(false);
}

void ChainPane::connectControls()
{
    // After the pages are switched, a layout is requested so that the page just made visible gets
    // its geometry.
    connect(tabOptionsNew, &platform::TabStrip::TabClick, this, [this](int tab) {
        tabOptionsNew_TabClick(tab);
        emit layoutRequested();
    });
    for (platform::Grid* grid : {gdCalls, gdPuts}) {
        // This call and RestoreGridHeader are both given m_RestoringGrid, the flag shared between
        // a header restore and the saving of layout changes.
        saveGridLayoutOnChange(this, grid, m_RestoringGrid);
        // The grid is captured, so one handler serves both grids and chainGridMouseUp can tell
        // which one was clicked.
        connect(grid, &platform::Grid::MouseUp, this,
                [this, grid](int button, int, double x, double y) { chainGridMouseUp(grid, button, x, y); });
    }
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdLookup, &QPushButton::clicked, this, [this] { cmdLookup_Click(); });
    // A failed download is told of the ticker it asked for: another ticker
    // in the box (typed, or put there by Lookup) is another matter.
    connect(txtTicker, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An empty m_transferTicker means no failed download is waiting to be withdrawn. The text
        // is trimmed first, so adding spaces around the same ticker keeps the notice.
        if (!m_transferTicker.isEmpty() && text.trimmed() != m_transferTicker)
            withdrawTransferNotice();
    });
}

void ChainPane::setPopupMenu(platform::PopupMenu* menu)
{
    // chainGridMouseUp uses this pointer without a check, so the menu must be set before any right
    // click reaches a chain grid.
    m_cOptionsMenu = menu;
    connect(menu, &platform::PopupMenu::Click, this, [this](int item) { m_cOptionsMenu_Click(item); });
}

int ChainPane::selectedTab() const
{
    return tabOptionsNew->SelectedTab();
}

void ChainPane::selectTab(int tab)
{
    tabOptionsNew->setSelectedTab(tab);
}

QRect ChainPane::tabStripRect() const
{
    return tabOptionsNew->rect();
}

QRect ChainPane::tabClientRect() const
{
    return tabOptionsNew->ClientRect();
}

void ChainPane::showTickerStatus(const QString& text)
{
    // Texts shown through here are Notices: they stand until withdrawTickerStatus takes them back.
    showStatus(text, StatusKind::Notice);
}

void ChainPane::showStatus(const QString& text, StatusKind kind)
{
    // A Progress text is only put on the line. It is not recorded and m_statusLineNumber keeps its
    // value, so a withdrawal never brings it back.
    if (kind != StatusKind::Progress) {
        // Each text is kept only once, so an earlier entry with the same text is removed. A Chain
        // text also removes every earlier Chain text, because a newer chain makes the older source
        // out of date.
        m_statusShown.removeIf([&](const StatusText& t) {
            return t.text == text || (kind == StatusKind::Chain && t.kind == StatusKind::Chain);
        });
        // The new entry's number is the next count, and `replaced` is the number of what the line
        // showed. For example, if the line showed number 3, the new text gets number 4 with
        // replaced 3.
        m_statusShown.append({text, kind, ++m_statusCount, m_statusLineNumber});
        m_statusLineNumber = m_statusCount;
        // Only the newest 16 entries are kept; the oldest are dropped first.
        while (m_statusShown.size() > kStatusTextsKept)
            m_statusShown.removeFirst();
    }
    pShowStatus(text);
}

void ChainPane::withdrawTickerStatus(const QString& text)
{
    // Entries are unique by text, so the first match is the only one.
    const auto it = std::find_if(m_statusShown.cbegin(), m_statusShown.cend(),
                                 [&](const StatusText& t) { return t.text == text; });
    // An empty text, as withdrawTransferNotice passes when no notice is pending, or a text no
    // longer recorded, changes nothing.
    if (text.isEmpty() || it == m_statusShown.cend())
        return;
    const StatusText gone = *it;
    // The entry is erased even when the line no longer shows it, so a later withdrawal can never
    // bring it back.
    m_statusShown.erase(it);
    // If the line now shows something else, either a newer recorded text or a Progress text, that
    // text stays.
    if (m_statusLineNumber != gone.number || lblTickerStatus->text() != text)
        return;
    // What the notice replaced, or a text shown after it that still stands;
    // an older one would say what was already out of date.
    if (!m_statusShown.isEmpty() && m_statusShown.last().number >= gone.replaced) {
        m_statusLineNumber = m_statusShown.last().number;
        pShowStatus(m_statusShown.last().text);
    } else {
        // The cleared line takes a fresh number, so no recorded text counts as the one being
        // shown.
        m_statusLineNumber = ++m_statusCount;
        pShowStatus(QString());
    }
}

void ChainPane::showTransferNotice(const QString& text, StatusKind kind, const QString& ticker)
{
    // The notice is remembered so that the next transfer, or a change of ticker, can withdraw it.
    m_transferNotice = text;
    m_transferTicker = ticker;
    showStatus(text, kind);
}

void ChainPane::withdrawTransferNotice()
{
    m_transferTicker.clear();
    // The ticker is cleared first, so a later textChanged no longer withdraws. std::exchange
    // leaves m_transferNotice empty, so a second call passes an empty text and does nothing.
    withdrawTickerStatus(std::exchange(m_transferNotice, QString()));
}

void ChainPane::pShowStatus(const QString& text)
{
    // The same text again makes no setText call and no layout request.
    if (lblTickerStatus->text() == text)
        return;
    lblTickerStatus->setText(text);
    // A text that needs another height gets it (the line is laid out with
    // the rest of the window).
    if (lblTickerStatus->heightForWidth(lblTickerStatus->width()) != lblTickerStatus->height())
        emit layoutRequested();
}

int ChainPane::tickerStatusHeight(int width) const
{
    // The height is measured at the width asked for, not at the label's current width, so the
    // layout can size the line before resizing it.
    return lblTickerStatus->heightForWidth(width);
}

void ChainPane::UpdateControls()
{
    Procedure proc("frmStrategies", "UpdateControls");
    const QList<QLabel*> quoteLabels{lblBid,    lblBidValue,    lblAsk,  lblAskValue,    lblSize,
                                     lblSizeValue, lblVolume, lblVolumeValue, lblNet, lblNetValue};
    const QList<QLabel*> stockLabels{lblStockValue, lblPriceValue, lblDateValue};
    // Without a stock, only the quote labels and the grids are hidden; the tab strip and the stock
    // frame stay.
    if (session().ObjStock() == nullptr) {
        TW_STEP(proc, {
            for (QLabel* l : quoteLabels + stockLabels)
                l->hide();
            gdCalls->hide();
            gdPuts->hide();
        });
    } else {
        // The grids are not shown here: which one is visible is left to tabOptionsNew_TabClick and
        // the selected tab.
        TW_STEP(proc, {
            for (QLabel* l : quoteLabels + stockLabels)
                l->show();
        });
        // User commands wait until both grids are filled.
        m_filling = true;
        // The guard clears m_filling on every way out of this block, including a step that throws.
        const auto done = qScopeGuard([this] { m_filling = false; });
        TW_STEP(proc, {
            showStatus(QStringLiteral(" Loading stock ..."), StatusKind::Progress);
            repaintPending();
        });
        // The price figures have their '.' replaced with the locale's decimal point (for example,
        // "12.50" becomes "12,50" where a comma is used). The date text is cut to 22 characters,
        // and each value is padded with spaces.
        TW_STEP(proc, {
            const stock& s = *session().ObjStock();
            const QLocale loc;
            const auto money = [&loc](Currency c) {
                QString t = c.toString();
                return t.replace(QLatin1Char('.'), loc.decimalPoint());
            };
            lblStockValue->setText(QStringLiteral("  ") + s.Code() + QStringLiteral("  "));
            lblDateValue->setText(QStringLiteral("  ") + generalDateText(s.StockDate()).left(22)
                                                 + QStringLiteral("  "));
            lblPriceValue->setText(QStringLiteral(" $ ") + money(s.Price()) + QStringLiteral("  "));
            lblNetValue->setText(QStringLiteral("  ") + s.Net() + QStringLiteral("  "));
            lblBidValue->setText(QStringLiteral("  ") + money(s.Bid()) + QStringLiteral("  "));
            lblAskValue->setText(QStringLiteral("  ") + money(s.Ask()) + QStringLiteral("  "));
            lblSizeValue->setText(QStringLiteral("  ") + s.Size() + QStringLiteral("  "));
            lblVolumeValue->setText(QStringLiteral("  ") + QString::number(s.Volume()) + QStringLiteral("  "));
        });
        TW_STEP(proc, {
            showStatus(QStringLiteral(" Loading calls..."), StatusKind::Progress);
            repaintPending();
        });
        // The fonts are taken from gdCalls once and used for both grids.
        const CellFonts fonts = cellFonts(*gdCalls);
        // Calls and puts each get their own pair of alternating row colours.
        TW_STEP(proc, fillChainGrid(gdCalls, session().ObjStock()->Calls(), 0xF0F0E0, 0xF9F9E9, fonts));
        TW_STEP(proc, {
            showStatus(QStringLiteral(" Loading puts..."), StatusKind::Progress);
            repaintPending();
        });
        TW_STEP(proc, fillChainGrid(gdPuts, session().ObjStock()->Puts(), 0xE0F0F0, 0xE9F9E9, fonts));
        // The session hears of the new stock only after both grids hold their sides.
        TW_STEP(proc, session().NewStockLoaded());
    }
    // This repaint and layout request runs in both branches, whether or not a stock is loaded.
    TW_STEP(proc, {
        repaintPending();
        emit layoutRequested();
    });
    // The status line had the general status label cleared here: it holds
    // one text, which this replaces.
    TW_STEP(proc, showStatus(session().ObjStock() == nullptr ? QStringLiteral(" No ticker data loaded")
                                                             : QStringLiteral(" Loaded from ") + session().dataFile(),
                             StatusKind::Chain));
}

void ChainPane::fillChainGrid(platform::Grid* grid, std::shared_ptr<const OptionsCollection> side, uint32_t oddBgr,
                              uint32_t evenBgr, const CellFonts& fonts)
{
    // Drawing is off while the header is restored and the rows are replaced; the guard turns it
    // back on even if a step throws.
    grid->setRedraw(false);
    const auto redraw = qScopeGuard([grid] { grid->setRedraw(true); });
    // The header is restored before the new row source is set, so the rows are first drawn under
    // the restored header.
    RestoreGridHeader(grid);
    grid->setRowSource(std::make_shared<ChainRows>(std::move(side), oddBgr, evenBgr, fonts));
}

QString ChainPane::generalDateText(double serial) const
{
    // A time of exactly midnight gives the short date alone; any other time gives the short date
    // with its time.
    const QDateTime dt = dateTimeFromSerial(serial);
    const QLocale loc;
    if (dt.time() == QTime(0, 0))
        return loc.toString(dt.date(), QLocale::ShortFormat);
    return loc.toString(dt, QLocale::ShortFormat);
}

void ChainPane::tabOptionsNew_TabClick(int tab)
{
    // A number outside 1 to 3 changes no page and emits no pageShown.
    if (tab < 1 || tab > 3)
        return;
    fraStock->setVisible(tab == 1);
    gdCalls->setVisible(tab == 2);
    gdPuts->setVisible(tab == 3);
    emit pageShown(tab);
}

void ChainPane::SelectInDownloader(int32_t ItemType, const QString& Code)
{
    Procedure proc("frmStrategies", "SelectInDownloader");
    // ItemType 2 looks in the calls grid, 1 in the puts grid; any other value does nothing.
    platform::Grid* grid = ItemType == 2 ? gdCalls : (ItemType == 1 ? gdPuts : nullptr);
    if (grid == nullptr)
        return;
    bool found = false;
    TW_STEP(proc, {
        for (int i = 1; i <= grid->Rows(); ++i) {
            if (grid->CellText(i, 1) == Code) {
                grid->setSelectedRow(i);
                grid->EnsureVisible(i, 1);
                found = true;
                break;
            }
        }
    });
    // When no row matches, the tab and the pages stay as they were.
    if (found) {
        TW_STEP(proc, tabOptionsNew->setSelectedTab(ItemType == 2 ? 2 : 3));
        TW_STEP(proc, tabOptionsNew_TabClick(tabOptionsNew->SelectedTab()));
    }
}

void ChainPane::AddOption(int32_t Position)
{
    Procedure proc("frmStrategies", "AddOption");
    const auto params = session().selectedParams();
    // A leg can only be added with a strategy selected, a stock loaded and the "Calls" or "Puts"
    // tab open.
    if (params == nullptr || session().ObjStock() == nullptr)
        return;
    const int tab = tabOptionsNew->SelectedTab();
    if (tab != 2 && tab != 3)
        return;
    platform::Grid* grid = tab == 2 ? gdCalls : gdPuts;
    const auto& chain = tab == 2 ? session().ObjStock()->Calls() : session().ObjStock()->Puts();
    const auto& filtered = tab == 2 ? session().calls() : session().puts();
    const int32_t kind = tab == 2 ? LegKind::Call : LegKind::Put;
    // The selected row indexes the full side through Item, counting from 1 as the grid does, so a
    // row past Count is refused.
    if (grid->SelectedCol() < 1 || grid->SelectedRow() < 1 || grid->SelectedRow() > chain->Count())
        return;
    int32_t position = -1;
    TW_STEP(proc, {
        const OptionItem& option = *chain->Item(grid->SelectedRow());
        position = filtered != nullptr ? filtered->ItemIndex(option.StrikePrice(), option.ExpirationDate()) : -1;
    });
    if (position < 0) {
        TW_STEP(proc, dialogs().messageBox(QStringLiteral("No matching item found, try to select another Exchange!"),
                                           Msg::OkOnly | Msg::Information, QStringLiteral("No matching item found")));
        return;
    }
    int16_t offset = 0;
    int16_t expiration = -1;
    // The leg is placed from the same at-the-money strike the evaluation
    // resolves it at (the stock's last price), so it comes back as the
    // option that was picked.
    TW_STEP(proc, filtered->ItemToParams(position, session().ObjStock()->Price(), offset, expiration));
    // An expiration left at -1 means the option could not be expressed as leg parameters, and
    // nothing is added.
    if (expiration == -1)
        return;
    TW_STEP(proc, params->Add(kind, Position, offset, expiration, 1));
    TW_STEP(proc, session().legsEdited(true));
}

void ChainPane::m_cOptionsMenu_Click(int itemNumber)
{
    Procedure proc("frmStrategies", "m_cOptionsMenu_Click");
    QString key;
    // Keys other than the two add commands are ignored.
    TW_STEP(proc, key = m_cOptionsMenu->KeyOfItem(itemNumber));
    if (key == QLatin1String("mnuOptionsAddLong")) {
        TW_STEP(proc, AddOption(LegPosition::Long));
    } else if (key == QLatin1String("mnuOptionsAddShort")) {
        TW_STEP(proc, AddOption(LegPosition::Short));
    }
}

void ChainPane::RestoreGridHeader(platform::Grid* grid)
{
    // The price column's header text follows the session's price source.
    tw::RestoreGridHeader(appSettings(), *grid, m_RestoringGrid, priceColumnHeader(session().priceSource()));
}

void ChainPane::chainGridMouseUp(platform::Grid* grid, int button, double x, double y)
{
    Procedure proc("frmStrategies", grid == gdCalls ? "gdCalls_MouseUp" : "gdPuts_MouseUp");
    // Only button 2, and only with a row selected, opens the popup.
    if (button != 2 || grid->SelectedRow() <= 0)
        return;
    TW_STEP(proc, {
        const QPoint at = popupPoint(grid, x, y);
        m_cOptionsMenu->ShowAt(at.x(), at.y());
    });
}

} // namespace tw
