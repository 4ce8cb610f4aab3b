#pragma once
// The chain pane: the quote line of the loaded stock, the tabs "Stock",
// "Calls" and "Puts" with the stock page (ticker, Download, Lookup, "Load
// from file", "Save to file", bid, ask, change, volume, size and the ticker
// status line) and the two chain grids with their popup, which adds the
// picked option as a leg of the selected strategy.
//
// It loads chains - from ".opt" files or downloaded from the quote server -
// into the session (AnalysisSession::setObjStock, then NewStockLoaded), and
// saves the session's quote lines again.

#include "app/TwError.h"
#include "workspace/WorkspacePane.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tw {

class OptionsCollection;
class Procedure;
class WinInet;
struct KeptFile;
struct CellFonts;
class frmDonwloadProgress;
class frmSymbolLookup;

namespace marketdata {
struct ParseResult;
class QuoteLines;
}

namespace platform {
class Grid;
class PopupMenu;
class TabStrip;
class WrappedLabel;
} // namespace platform

class ChainPane : public WorkspacePane {
    Q_OBJECT
public:
    ChainPane(AnalysisSession& session, QWidget* host);
    ~ChainPane() override;

    // The chain-grid popup, made with the window's menus; its commands run
    // here.
    void setPopupMenu(platform::PopupMenu* menu);

    // ---- Pages ---------------------------------------------------------------
    // The selected tab: 1 "Stock", 2 "Calls", 3 "Puts".
    int selectedTab() const;
    void selectTab(int tab);
    // The tab strip's rectangle and its client area (in pixels of the strip).
    QRect tabStripRect() const;
    QRect tabClientRect() const;
    void tabOptionsNew_TabClick(int tab);
    // The window's one status line, lblTickerStatus, along the bottom under
    // the tab strip: the chain's own texts (loading, where it came from,
    // downloaded, saved, why a transfer failed) and the notices of every
    // other pane (statusMessage). It shows its text whole, on as many lines
    // as the window's width needs, and asks for a layout when a text needs
    // another height.
    void showTickerStatus(const QString& text);
    // A notice no longer true (a refusal whose editor closed, a notice about
    // a strategy no longer shown): the status line, if it still shows it,
    // shows again the text it replaced, or the newest text shown since that
    // still stands; never a text older than the one it replaced (it shows
    // nothing then). If a newer text replaced the notice, that stays.
    void withdrawTickerStatus(const QString& text);
    // The height (pixels) the status line needs for its text at `width`.
    int tickerStatusHeight(int width) const;

    // ---- The loaded chain ------------------------------------------------------
    void UpdateControls();
    void SelectInDownloader(int32_t ItemType, const QString& Code);
    void m_cOptionsMenu_Click(int itemNumber);
    void AddOption(int32_t Position);

    // ---- Option-chain files ------------------------------------------------------
    void LoadOptionDialog();
    // Opens the kept file (quotes an end by the system kept) as the chain,
    // its quotes not saved, asking first when a download is not saved; false
    // when it was not opened (the user was told why).
    bool openKeptChain(const KeptFile& kept);
    void SaveOptionDialog();
    void LoadOption();
    void SaveOption();
    void cmdLoad_Click();
    void cmdSave_Click();
    void ParseCBOEData();
    // The session's data file, parsed and shown.
    void LoadOptionFromFile();
    // Why the last LoadOptionFromFile could not read its file ("" when it
    // could).
    const QString& loadFailure() const { return m_loadFailure; }
    // Parses quote-table lines (progress in the ticker status line); false,
    // after telling the user why, when the table is refused (with
    // `refusal`, the parser's error goes there instead).
    bool parseQuoteLines(const marketdata::QuoteLines& lines, marketdata::ParseResult& parsed,
                         std::optional<TwError>* refusal = nullptr);
    // Makes a parsed chain the loaded one and shows it.
    void applyParsedChain(const marketdata::ParseResult& parsed);

    // ---- Download and lookup ---------------------------------------------------
    void cmdDownload_Click();
    void CancelDownload();
    void cmdLookup_Click();
    void mWinInet_OnProgress(int32_t BytesDownloaded, int32_t BytesTotal);
    void mWinInet_OnStateChanged(int32_t State);
    bool downloadRunning() const;
    // The window closes: the running download is dropped without a message.
    void cancelDownloadForClose();
    // The client of the running download (null when none runs), its
    // progress window, and the lookup window (kept between uses).
    QPointer<WinInet> mWinInet;
    QPointer<frmDonwloadProgress> m_DownloadProgress;
    QPointer<frmSymbolLookup> m_SymbolLookup;
    bool m_RestoringGrid = false;

signals:
    // A tab was shown (its page made visible): 1 "Stock", 2 "Calls", 3 "Puts".
    void pageShown(int tab);
    // A download has ended, whichever way.
    void downloadEnded();

private:
    void createControls();
    void connectControls();
    // Shows a side of the chain in a chain grid, every option a row.
    void fillChainGrid(platform::Grid* grid, std::shared_ptr<const OptionsCollection> side, uint32_t oddBgr,
                       uint32_t evenBgr, const CellFonts& fonts);
    void RestoreGridHeader(platform::Grid* grid);
    QString generalDateText(double serial) const;
    void chainGridMouseUp(platform::Grid* grid, int button, double x, double y);
    // The answer of the download of `ticker`, taken or refused.
    void takeDownloadedAnswer(const QString& ticker);
    void endDownload();
    // Whether the loaded chain may be replaced: no download unsaved, or the
    // user agreed to drop it.
    bool dropUnsavedDownload(Procedure& proc);
    // Loads the chain file `file`; false, with the user told why, when it
    // could not be read (nothing changed then).
    bool loadChainFile(Procedure& proc, const QString& file);

    // What a text of the status line is about.
    enum class StatusKind {
        Notice,   // stands until it is withdrawn
        Chain,    // where the loaded chain came from: it replaces the text
                  // of the chain before (which is no longer true)
        Progress, // a step of a load that runs: never shown again
    };
    void showStatus(const QString& text, StatusKind kind);
    // The result of a transfer (a download, a chain file read), shown until
    // the next transfer starts; a failed download's also until the ticker
    // box holds another ticker than `ticker`.
    void showTransferNotice(const QString& text, StatusKind kind, const QString& ticker = {});
    void withdrawTransferNotice();
    // Puts a text on the status line.
    void pShowStatus(const QString& text);

    QLabel* lblStockValue = nullptr;
    QLabel* lblPriceValue = nullptr;
    QLabel* lblDateValue = nullptr;
    platform::TabStrip* tabOptionsNew = nullptr;
    QFrame* fraStock = nullptr;
    platform::Grid* gdCalls = nullptr;
    platform::Grid* gdPuts = nullptr;
    QLabel* lblTicker = nullptr;
    QLineEdit* txtTicker = nullptr;
    QPushButton* cmdDownload = nullptr;
    QPushButton* cmdLookup = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QLabel* lblBid = nullptr;
    QLabel* lblBidValue = nullptr;
    QLabel* lblAsk = nullptr;
    QLabel* lblAskValue = nullptr;
    QLabel* lblNet = nullptr;
    QLabel* lblNetValue = nullptr;
    QLabel* lblVolume = nullptr;
    QLabel* lblVolumeValue = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblSizeValue = nullptr;
    platform::WrappedLabel* lblTickerStatus = nullptr;
    platform::PopupMenu* m_cOptionsMenu = nullptr;
    // The last texts the status line showed, the latest last, each once,
    // less those withdrawn or replaced. Every text shown, and every time the
    // line is left empty, takes the next number of `m_statusCount`; a text
    // keeps the number of what it replaced.
    struct StatusText {
        QString text;
        StatusKind kind = StatusKind::Notice;
        quint64 number = 0;
        quint64 replaced = 0;
    };
    QList<StatusText> m_statusShown;
    quint64 m_statusCount = 0;
    quint64 m_statusLineNumber = 0; // the number of what the line shows

    QString strOptionsDirectory;
    QString m_loadFailure;
    // The notice of the last transfer, and the ticker of a failed download.
    QString m_transferNotice;
    QString m_transferTicker;
    // Set while both chain grids are filled: user commands wait.
    bool m_filling = false;
    // The window closes after the running download: no messages.
    bool m_quietDownload = false;
};

} // namespace tw
