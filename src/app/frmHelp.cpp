/*
 * Runs the program's single help window. display checks that a link names a page in the help
 * folder, creates the window on first use with its saved place restored, and shows that page. The
 * window fills a contents tree and a filterable keyword index from the help folder and shows pages
 * in a text browser. g_help tracks the one live window and is cleared when that window, deleted on
 * close, is destroyed, so the next display builds a fresh one. The window's place is saved on each
 * close, including the close sent as the program quits.
 */
#include "app/frmHelp.h"

#include "app/CFormRestore.h"
#include "platform/WindowGeometry.h"
#include "app/HelpContents.h"
#include "app/HelpFile.h"
#include "app/Tools.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {
frmHelp* g_help = nullptr;
// Item data role under which contents and index entries hold the URL of their page.
constexpr int UrlRole = Qt::UserRole + 1;

// A page inside the help folder.
bool isHelpPage(const QUrl& url)
{
    // Only an existing local file whose folder is the help folder itself counts; a file in a
    // subfolder of it, or a web address, is refused.
    if (!url.isLocalFile())
        return false;
    const QString folder = QDir(helpFolder()).absolutePath();
    return QFileInfo(url.toLocalFile()).absolutePath() == folder && QFileInfo::exists(url.toLocalFile());
}
} // namespace

frmHelp* frmHelp::loaded()
{
    return g_help;
}

frmHelp* frmHelp::display(const QUrl& page)
{
    // A page outside the help folder opens no window and gives null, which showHelp reports as
    // failure.
    if (!isHelpPage(page))
        return nullptr;
    const bool created = g_help == nullptr;
    if (created)
        g_help = new frmHelp;
    frmHelp* w = g_help;
    // Saved geometry is applied only to a new window, so an open window the user has moved stays
    // where it is.
    if (created) {
        CFormRestore::restoreProgramWindow(w);
    }
    w->showPage(page);
    // Restored, shown, raised and activated on every call, so a minimised window or one behind
    // others comes to the front.
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

frmHelp::frmHelp() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("frmHelp"));
    // Closing deletes the window; the destructor then clears g_help.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window: this window goes with it and
    // keeps its place.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    setWindowTitle(QStringLiteral("Tarnwell Help"));
    // Whole on a small screen too.
    resize(platform::sizeOnScreen(this, QSize(960, 680)));

    cmdBack = new QPushButton(QStringLiteral("Back"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdForward = new QPushButton(QStringLiteral("Forward"), this);
    cmdForward->setObjectName(QStringLiteral("cmdForward"));
    cmdContents = new QPushButton(QStringLiteral("Contents"), this);
    cmdContents->setObjectName(QStringLiteral("cmdContents"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdForward);
    buttons->addWidget(cmdContents);
    buttons->addStretch(1);

    tabNavigation = new QTabWidget;
    tabNavigation->setObjectName(QStringLiteral("tabNavigation"));
    tvContents = new QTreeWidget;
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setHeaderHidden(true);
    // Every entry whole: the column as wide as the longest (where the window
    // is too narrow for the pane to show it, the pane scrolls rather than
    // cut it short).
    tvContents->header()->setStretchLastSection(false);
    tvContents->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tvContents->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tabNavigation->addTab(tvContents, QStringLiteral("Contents"));
    auto* indexPage = new QWidget;
    txtIndex = new QLineEdit(indexPage);
    txtIndex->setObjectName(QStringLiteral("txtIndex"));
    txtIndex->setPlaceholderText(QStringLiteral("Type the keyword to find"));
    txtIndex->setClearButtonEnabled(true);
    lstIndex = new QListWidget(indexPage);
    lstIndex->setObjectName(QStringLiteral("lstIndex"));
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(txtIndex);
    indexLayout->addWidget(lstIndex);
    tabNavigation->addTab(indexPage, QStringLiteral("Index"));

    txtPage = new QTextBrowser;
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setOpenExternalLinks(true); // web and mail links go to the desktop
    // Relative links in the help pages resolve against the help folder.
    txtPage->setSearchPaths({helpFolder()});

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(tabNavigation);
    split->addWidget(txtPage);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);

    connect(cmdBack, &QPushButton::clicked, txtPage, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, txtPage, &QTextBrowser::forward);
    connect(cmdContents, &QPushButton::clicked, this, [this] {
        showPage(QUrl::fromLocalFile(QDir(helpFolder()).filePath(QLatin1String(HelpTopic::Contents))));
    });
    // Back and Forward follow the browser's history; both start disabled below, since a new window
    // has no history yet.
    connect(txtPage, &QTextBrowser::backwardAvailable, cmdBack, &QPushButton::setEnabled);
    connect(txtPage, &QTextBrowser::forwardAvailable, cmdForward, &QPushButton::setEnabled);
    connect(tvContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr)
            txtPage->setSource(item->data(0, UrlRole).toUrl());
    });
    connect(tabNavigation, &QTabWidget::currentChanged, this, [this](int tab) {
        // Tab 1 is the Index tab, the second one added.
        if (tab == 1)
            txtIndex->setFocus(); // the keyword is typed at once
    });
    connect(txtIndex, &QLineEdit::textChanged, this, [this](const QString& text) { fillIndex(text); });
    connect(txtIndex, &QLineEdit::returnPressed, this, [this] {
        // Return with no row chosen opens the first listed entry; with an empty list nothing
        // opens.
        if (lstIndex->currentRow() < 0 && lstIndex->count() > 0)
            lstIndex->setCurrentRow(0);
        lstIndex_Click();
    });
    connect(lstIndex, &QListWidget::itemClicked, this, [this] { lstIndex_Click(); });
    connect(lstIndex, &QListWidget::itemActivated, this, [this] { lstIndex_Click(); });
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);
    Form_Load();
    // The contents as wide as their entries need (with room for the scroll
    // bar of their height), up to nearly half the window.
    const int contents = std::min(tabNavigation->sizeHint().width() + tvContents->verticalScrollBar()->sizeHint().width(),
                                  width() * 45 / 100);
    // For a window 960 pixels wide the contents pane is capped at 960 × 45 / 100 = 432 pixels, and
    // the page gets the rest.
    split->setSizes({contents, width() - contents});
}

frmHelp::~frmHelp()
{
    if (g_help == this)
        g_help = nullptr;
}

// Adds each book as a top-level item with its sections beneath and opens all books out, then loads
// the keyword list and shows it unfiltered.
void frmHelp::Form_Load()
{
    const QString folder = helpFolder();
    for (const HelpEntry& book : helpContents(folder)) {
        auto* top = new QTreeWidgetItem(tvContents, {book.title});
        top->setData(0, UrlRole, book.url);
        for (const HelpEntry& section : book.children) {
            auto* item = new QTreeWidgetItem(top, {section.title});
            item->setData(0, UrlRole, section.url);
        }
        top->setExpanded(true);
    }
    m_index = helpIndex(folder);
    fillIndex(QString());
}

void frmHelp::fillIndex(const QString& filter)
{
    lstIndex->clear();
    for (const HelpEntry& e : filteredIndex(m_index, filter)) {
        auto* item = new QListWidgetItem(e.title, lstIndex);
        item->setData(UrlRole, e.url);
    }
    // Only a typed filter selects the first match, so Return opens it; the full, unfiltered list
    // stays unselected.
    if (!filter.trimmed().isEmpty() && lstIndex->count() > 0)
        lstIndex->setCurrentRow(0);
}

void frmHelp::lstIndex_Click()
{
    // Nothing happens when no entry is current.
    if (QListWidgetItem* item = lstIndex->currentItem())
        txtPage->setSource(item->data(UrlRole).toUrl());
}

void frmHelp::showPage(const QUrl& page)
{
    // A link ending in #index opens the Index tab with the cursor in its keyword box; any other
    // page brings back the Contents tab.
    if (page.fragment() == QLatin1String("index")) {
        tabNavigation->setCurrentIndex(1);
        txtIndex->setFocus();
    } else {
        tabNavigation->setCurrentIndex(0);
    }
    txtPage->setSource(page);
}

void frmHelp::closeEvent(QCloseEvent* event)
{
    // The place is saved on every close, also the one sent when the program quits.
    CFormRestore::saveProgramWindow(this);
    event->accept();
}

} // namespace tw
