// The main window's option-chain files: starting on the shipped files,
// loading a chain through the open dialog (a refused or unreadable file
// keeps the loaded chain), saving the quote lines through the save dialog
// (a failure to write is reported), and the requests the file dialogs get.
#include "support/MainWindowControls.h"
#include "MainWindowFixtures.h"
#include "support/FileSystemCalls.h"
#include "support/TestEnvironment.h"
#include "app/CAppSettings.h"
#include "app/Dialogs.h"
#include "app/Tools.h"
#include "charts/frmChart.h"
#include "mainwindow/frmStrategies.h"
#include "marketdata/QuoteTable.h"
#include "model/StrategyTemplates.h"
#include "model/stock.h"
#include "platform/Grid.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cerrno>

using namespace tw;
using tw::test::ScriptedDialogs;

namespace {

const QStringList kSmallTable = {
    QStringLiteral("ABC (ABC CORPORATION),91.03,+0.56,"),
    QStringLiteral("Jan 27 2004 @ 14:09 ET,Bid,91.02,Ask,91.04,Size,5x10,Vol,1234567,"),
    QStringLiteral("Calls,Last Sale,Net,Bid,Ask,Vol,Open Int,Puts,Last Sale,Net,Bid,Ask,Vol,Open Int,"),
    QStringLiteral("04 Feb 90.00 (ABC BR-E),2.10,+0.20,2.05,2.15,10,200,04 Feb 90.00 (ABC NR-E),1.10,-0.10,1.05,1.15,7,300,"),
    QStringLiteral("04 Feb 95.00 (ABC BS-E),0.60,+0.05,0.55,0.65,3,90,04 Feb 95.00 (ABC NS-E),4.60,-0.30,4.50,4.70,2,40,"),
};

const QStringList kChainFilters = {QStringLiteral("Options (.opt) (*.opt)"), QStringLiteral("All Files (*.*) (*)")};

// Each line is written as Latin-1 followed by CR LF, the last line included, so the file is
// exactly what the table's lines encode. If the file cannot be opened, QVERIFY fails the test and
// returns from this helper before anything is written.
void writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const QString& l : lines)
        f.write(l.toLatin1() + "\r\n");
}

using test::bytesOf;

// Deletes only when the value reads back non-empty, with an empty default. A key that is absent
// and a key that is set to an empty string are therefore both left alone.
void deleteSetting(const QString& section, const QString& key)
{
    if (!settingText(appSettings(), section, key, QString()).isEmpty())
        appSettings().DeleteSetting(section, key);
}

// Gives the start command used by most tests: -S with the shipped DEFAULT.STG and -O with the
// shipped SAMPLE.opt. Tests that need no chain use MainWindowRun with no arguments, and tests that
// need a bad chain pass only -O.
QStringList shippedArguments()
{
    return {QStringLiteral("-S"), test::shippedFile(QStringLiteral("DEFAULT.STG")), QStringLiteral("-O"),
            test::shippedFile(QStringLiteral("SAMPLE.opt"))};
}

} // namespace

// Each test starts a main window through MainWindowRun and drives it either by calling slots
// directly or by clicking its buttons. Every dialog the window shows goes to m_dialogs, which
// records each message and file question. Answers are queued before the action that asks for them,
// and a file question that finds no queued answer comes back empty, as a cancel would.
class ChainFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test. It rebuilds the scripted dialogs so no recorded messages or queued
    // answers carry over, and it resets the chart settings. A test that raises CCCount is undone
    // here before the next test starts.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // No chart windows: they have nothing to do with the chain files.
        appSettings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("CCCount"), 0);
        appSettings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("3dChartVisible"), QStringLiteral("False"));
        // Every test starts without a last chain file from the one before.
        deleteSetting(QStringLiteral("Settings"), QStringLiteral("LastFile"));
    }
    // OptDir is removed after every test because saves write it. Leaving it would move the open
    // dialog's starting folder away from programFolder()/Options in the next test.
    void cleanup()
    {
        m_dialogs.reset();
        deleteSetting(QStringLiteral("Settings"), QStringLiteral("OptDir"));
    }

    // The README's start command: the program opens on the shipped files
    // without a single question, and every shipped strategy finds its
    // options in the chain as filtered by default.
    void startsOnTheShippedFilesAndEvaluatesEveryStrategy()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        QVERIFY(w != nullptr);
        // Checks that the start produced no question or warning at all; on failure it prints the
        // first message's text.
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QVERIFY(w->session().ObjStock() != nullptr);
        QCOMPARE(w->session().ObjStock()->Code(), QStringLiteral("ZYX (ZYXON SYSTEMS INC)"));
        // The session keeps the chain file's raw lines exactly as the chain reader returns them
        // for the same file.
        QCOMPARE(w->session().quoteLines(), marketdata::readOptionChainFile(test::shippedFile(QStringLiteral("SAMPLE.opt"))));
        QCOMPARE(ui::txtTicker(w)->text(), QStringLiteral("ZYX"));
        QVERIFY(ui::cmdSave(w)->isEnabled());
        QCOMPARE(ui::cbExchange(w)->currentText(), QStringLiteral("CBOE (Chicago Board Options Exchange)"));
        QVERIFY(w->session().library() != nullptr);

        // Counts every strategy that gets evaluated. The check after the loops makes sure the
        // loops really visited the library and did not stop after a handful.
        int evaluated = 0;
        StrategyLibraryPane* library = ui::library(w);
        platform::Grid* grid = ui::gdSelected(w);
        // Groups and strategies are both numbered from 1. The tree key joins the two numbers, so
        // group 2, strategy 3 becomes "T2S3".
        for (int g = 1; g <= w->session().library()->Count(); ++g) {
            const auto& strategies = w->session().library()->Item(g)->Strategies();
            for (int s = 1; s <= strategies->Count(); ++s) {
                QTreeWidgetItem* node = library->nodeByKey(QStringLiteral("T%1S%2").arg(g).arg(s));
                QVERIFY(node != nullptr);
                // Clicking a node fills gdSelected with that strategy's legs, priced from the
                // loaded chain.
                library->tvStrategies_NodeClick(node);
                const int legs = strategies->Item(s)->Params()->Count();
                // A row per leg, then the total.
                QVERIFY(grid->Rows() >= legs + 1);
                // Any cell reading "not available" means a leg found no matching option in the
                // chain; the failure names the strategy's caption.
                for (int row = 1; row <= grid->Rows(); ++row) {
                    for (int col = 1; col <= grid->Columns(); ++col)
                        QVERIFY2(!grid->CellText(row, col).contains(QStringLiteral("not available")),
                                 qPrintable(strategies->Item(s)->Caption()));
                }
                ++evaluated;
            }
        }
        QVERIFY(evaluated > 30);
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(m_dialogs->errorReports.isEmpty());
    }

    // Loads a two-strike table over the shipped chain and checks what is replaced: the stock, the
    // quote lines, the data file, the ticker, the volatility and the status line. It also checks
    // the request the open dialog received.
    void goodLoadReplacesTheChainAndLines()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        const QString path = m_dir.filePath(QStringLiteral("ABC.opt"));
        writeLines(path, kSmallTable);
        // The volatility setting is keyed by the ticker taken from the stock code "ABC (ABC
        // CORPORATION)". The check further down expects 33.0 after the load, so the value is read
        // when the chain changes.
        appSettings().SaveSetting(QStringLiteral("Volatility"), QStringLiteral("ABC"), QStringLiteral("33"));
        w->session().setDataNotSaved(true);

        // A download not saved goes only when the user agrees (the question
        // itself is the download suite's).
        m_dialogs->messageAnswers.push_back(Msg::Yes);
        // The answers are consumed in order: Yes goes to the unsaved-data question, then the
        // chosen path goes to the open dialog.
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        ui::chain(w)->cmdLoad_Click();
        QCOMPARE(m_dialogs->messages.size(), 1);
        m_dialogs->messages.clear();

        QCOMPARE(m_dialogs->fileQuestions.size(), 1);
        const auto& q = m_dialogs->fileQuestions.first();
        QVERIFY(!q.save);
        QCOMPARE(q.request.title, QStringLiteral("Select option data file"));
        QCOMPARE(q.request.nameFilters, kChainFilters);
        QCOMPARE(q.request.selectedFilter, 0);
        QCOMPARE(q.request.defaultSuffix, QStringLiteral("opt"));
        QVERIFY(q.request.fileMustExist);
        QVERIFY(q.request.hideReadOnly);
        QVERIFY(!q.request.multiSelect);
        QCOMPARE(q.request.owner, static_cast<int64_t>(w->winId()));
        // OptDir is empty at this point because cleanup removes it, so the dialog falls back to
        // the Options folder under the program folder.
        QCOMPARE(QDir::cleanPath(q.request.initialDir), QDir::cleanPath(programFolder() + QStringLiteral("/Options")));

        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(w->session().ObjStock() != nullptr);
        QCOMPARE(w->session().ObjStock()->Code(), QStringLiteral("ABC (ABC CORPORATION)"));
        // Each of the two strike rows in kSmallTable gives one call and one put, which makes two
        // of each.
        QCOMPARE(w->session().ObjStock()->Calls()->Count(), 2);
        QCOMPARE(w->session().ObjStock()->Puts()->Count(), 2);
        QCOMPARE(w->session().quoteLines(), kSmallTable);
        QCOMPARE(w->session().dataFile(), path);
        QCOMPARE(ui::txtTicker(w)->text(), QStringLiteral("ABC"));
        QCOMPARE(w->session().volatility(), 33.0);
        QCOMPARE(ui::lblTickerStatus(w)->text(), QStringLiteral(" Loaded from ") + path);
        // Agreed to: nothing unsaved is left (the end keeps no copy, Exit
        // does not ask).
        QVERIFY(!w->session().dataNotSaved());
        // The folder setting is written by saves only.
        QVERIFY(settingText(appSettings(), QStringLiteral("Settings"), QStringLiteral("OptDir"), QString()).isEmpty());
    }

    // Covers three ways a load can go wrong, one after another on the same window. After each one
    // the stock pointer, the lines and the data file are compared with what was captured before.
    void failedLoadKeepsTheLoadedChain()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        // The stock is compared by pointer. The checks below therefore prove that the very same
        // object is still in place, not merely an equal one.
        const auto stockBefore = w->session().ObjStock();
        const auto linesBefore = w->session().quoteLines();
        const QString fileBefore = w->session().dataFile();
        QVERIFY(stockBefore != nullptr);

        // Not a quote table: refused with a message, nothing replaced.
        const QString page = m_dir.filePath(QStringLiteral("page.opt"));
        writeLines(page, {QStringLiteral("<html>"), QStringLiteral("<body>Service unavailable</body>")});
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({page}));
        ui::chain(w)->LoadOptionDialog();
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.first().text.contains(QStringLiteral("not a quote date")));
        QVERIFY(w->session().ObjStock() == stockBefore);
        QCOMPARE(w->session().quoteLines(), linesBefore);
        QCOMPARE(w->session().dataFile(), fileBefore);

        // A file that cannot be read: the reason in the ticker status line.
        m_dialogs->messages.clear();
        // LoadOptionFromFile reads whatever the session's data file names. gone.opt is never
        // written, so the read fails. The original name is restored afterwards so the cancel check
        // compares against the shipped file.
        w->session().setDataFile(m_dir.filePath(QStringLiteral("gone.opt")));
        ui::chain(w)->LoadOptionFromFile();
        QVERIFY(w->session().ObjStock() == stockBefore);
        QCOMPARE(w->session().quoteLines(), linesBefore);
        QVERIFY2(ui::lblTickerStatus(w)->text().contains(QStringLiteral("cannot be read")),
                 qPrintable(ui::lblTickerStatus(w)->text()));
        QVERIFY(m_dialogs->messages.isEmpty());
        w->session().setDataFile(fileBefore);

        // A cancelled dialog changes nothing either.
        ui::chain(w)->LoadOptionDialog();
        QVERIFY(w->session().ObjStock() == stockBefore);
        QCOMPARE(w->session().dataFile(), fileBefore);
    }

    // Checks that a file of arbitrary bytes is reported in plain words on each route. It is tried
    // when named on the command line, when a folder is named instead of a file, and when it is
    // picked through the Load button.
    void aBinaryFileIsToldInWordsNotBytes()
    {
        const QString binary = m_dir.filePath(QStringLiteral("random.opt"));
        {
            QFile f(binary);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray bytes;
            // Fills 4096 bytes from a formula reduced modulo 256, so every value from 0 to 255 can
            // occur; for example, i = 0 gives 13. The file is therefore full of control and high
            // bytes rather than text.
            for (int i = 0; i < 4096; ++i)
                bytes.append(static_cast<char>((i * 7919 + 13) % 256));
            f.write(bytes);
        }
        // True when the text holds no control character other than CR and LF. A message that
        // quoted the file's bytes back would fail this check.
        const auto plain = [](const QString& text) {
            return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\r' && c != u'\n'; });
        };
        {
            // Named on the command line: one message at start.
            test::MainWindowRun run({QStringLiteral("-O"), binary});
            // Each MainWindowRun sits in its own block, so one window is gone before the next
            // starts. m_dialogs stays the same throughout, which is why its messages are cleared
            // between the runs.
            QVERIFY(run.window()->session().ObjStock() == nullptr);
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY2(m_dialogs->messages.first().text.contains(QStringLiteral("not an option chain file")),
                     qPrintable(m_dialogs->messages.first().text));
            QVERIFY(plain(m_dialogs->messages.first().text));
        }
        m_dialogs->messages.clear();
        {
            // A folder is called a folder, not a missing file.
            test::MainWindowRun run({QStringLiteral("-O"), m_dir.path()});
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY2(m_dialogs->messages.first().text.contains(QStringLiteral("is a folder")),
                     qPrintable(m_dialogs->messages.first().text));
        }
        m_dialogs->messages.clear();
        // Chosen with "Load from file": the same words, the chain kept.
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        const auto stockBefore = w->session().ObjStock();
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({binary}));
        QTest::mouseClick(ui::cmdLoad(w), Qt::LeftButton);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.first().text.contains(QStringLiteral("not an option chain file")));
        QVERIFY(plain(m_dialogs->messages.first().text));
        QVERIFY(w->session().ObjStock() == stockBefore);
    }

    // A chain whose stock price no chart could show is refused with the
    // price named, named with -O at start-up or chosen with "Load from
    // file"; the chain shown before stays with its grids and charts.
    void stockPricesNoChartCanShowAreRefusedNamingThePrice()
    {
        // Writes kSmallTable with only the stock price field of the first line replaced. Each
        // price gets its own file name, so earlier files stay in the temporary folder.
        const auto chainWithPrice = [this](const QString& price) {
            QStringList lines = kSmallTable;
            lines[0] = QStringLiteral("ABC (ABC CORPORATION),%1,+0.56,").arg(price);
            const QString path = m_dir.filePath(QStringLiteral("price %1.opt").arg(price));
            writeLines(path, lines);
            return path;
        };
        // This is the whole message compared with QCOMPARE. It states the accepted range: more
        // than 0 and less than 10,000,000.
        const auto expected = [](const QString& price) {
            return QStringLiteral("The quote table gives \"%1\" as the stock price of \"ABC (ABC CORPORATION)\": a stock "
                                  "price must be more than 0 and less than 10,000,000.")
                .arg(price);
        };
        {
            // 99999999999 lies above the upper bound. Because it is named with -O at start, no
            // stock is loaded and exactly one message appears.
            test::MainWindowRun run({QStringLiteral("-O"), chainWithPrice(QStringLiteral("99999999999"))});
            QVERIFY(run.window()->session().ObjStock() == nullptr);
            QCOMPARE(m_dialogs->messages.size(), 1);
            QCOMPARE(m_dialogs->messages.first().text, expected(QStringLiteral("99999999999")));
        }
        m_dialogs->messages.clear();

        // One 2-D chart window, to see it keep the chain's price.
        appSettings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("CCCount"), 1);
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        QCOMPARE(w->openCharts().size(), 1);
        frmChart* chart = w->openCharts().first().second;
        const auto stockBefore = w->session().ObjStock();
        const auto linesBefore = w->session().quoteLines();
        const QString priceShown = ui::lblPriceValue(w)->text();
        const int callRows = ui::gdCalls(w)->Rows();
        const QString firstCode = ui::gdCalls(w)->CellText(1, 1);
        // 52.37 is the price of the shipped chain. The check is repeated after each refused load
        // to show that the chart never took the new price.
        QCOMPARE(chart->ranges().StockPriceValue, 52.37);
        // Both values fall on or below the lower bound: 0 is refused because the price must be
        // more than 0, and -52.37 is negative.
        for (const QString& price : {QStringLiteral("0"), QStringLiteral("-52.37")}) {
            m_dialogs->messages.clear();
            m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({chainWithPrice(price)}));
            QTest::mouseClick(ui::cmdLoad(w), Qt::LeftButton);
            QCOMPARE(m_dialogs->messages.size(), 1);
            QCOMPARE(m_dialogs->messages.first().text, expected(price));
            QVERIFY(w->session().ObjStock() == stockBefore);
            QCOMPARE(w->session().quoteLines(), linesBefore);
            QCOMPARE(w->session().dataFile(), test::shippedFile(QStringLiteral("SAMPLE.opt")));
            QCOMPARE(ui::lblPriceValue(w)->text(), priceShown);
            QCOMPARE(ui::gdCalls(w)->Rows(), callRows);
            QCOMPARE(ui::gdCalls(w)->CellText(1, 1), firstCode);
            QCOMPARE(chart->ranges().StockPriceValue, 52.37);
        }
    }

    // A quote date no quote was made on is refused naming the date, at
    // start-up and from "Load from file"; the chain shown before stays.
    void absurdQuoteDatesAreRefusedNamingTheDate()
    {
        // Replaces only the quote date and time field of the second line, keeping its bid, ask,
        // size and volume fields.
        const auto chainOn = [this](const QString& date) {
            QStringList lines = kSmallTable;
            lines[1] = date + QStringLiteral(",Bid,91.02,Ask,91.04,Size,5x10,Vol,1234567,");
            const QString path = m_dir.filePath(QStringLiteral("date %1.opt").arg(date));
            writeLines(path, lines);
            return path;
        };
        // Only the start of the message is fixed; the wording after the date is not checked, which
        // is why the check uses startsWith.
        const auto refused = [](const QString& date) {
            return QStringLiteral("The quote table gives \"%1\" as the quote date of \"ABC (ABC CORPORATION)\"").arg(date);
        };
        {
            test::MainWindowRun run({QStringLiteral("-O"), chainOn(QStringLiteral("Mar 19 9999"))});
            QVERIFY(run.window()->session().ObjStock() == nullptr);
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY2(m_dialogs->messages.first().text.startsWith(refused(QStringLiteral("Mar 19 9999"))),
                     qPrintable(m_dialogs->messages.first().text));
        }
        m_dialogs->messages.clear();
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        const auto stockBefore = w->session().ObjStock();
        const QString dateShown = ui::lblDateValue(w)->text();
        // A negative year goes through the Load button rather than -O, so the refusal is checked
        // on both routes.
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({chainOn(QStringLiteral("Mar 19 -999"))}));
        QTest::mouseClick(ui::cmdLoad(w), Qt::LeftButton);
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages.first().text.startsWith(refused(QStringLiteral("Mar 19 -999"))),
                 qPrintable(m_dialogs->messages.first().text));
        QVERIFY(w->session().ObjStock() == stockBefore);
        QCOMPARE(ui::lblDateValue(w)->text(), dateShown);
        QCOMPARE(w->session().dataFile(), test::shippedFile(QStringLiteral("SAMPLE.opt")));
    }

    // Adds a damaged strike row and a row with a bad month to kSmallTable. It checks that the
    // readable options still load and that every unreadable one is listed in a single message.
    void malformedLinesAreSummedUpInOneMessage()
    {
        test::MainWindowRun run;
        frmStrategies* w = run.window();
        QStringList lines = kSmallTable;
        lines.insert(4, QStringLiteral("04 Feb 92.50 (ABC BZ-E),x,0,1,1,0,0,04 Feb 92.50 (ABC NZ-E),1,0,y,1,0,0,"));
        lines.append(QStringLiteral("04 Fex 97.50 (ABC BT-E),1,0,1,1,0,0,"));
        const QString path = m_dir.filePath(QStringLiteral("damaged.opt"));
        writeLines(path, lines);
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        ui::chain(w)->LoadOptionDialog();

        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString text = m_dialogs->messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("3 option(s) of the quote table could not be read")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Line 5, call")));
        QVERIFY(text.contains(QStringLiteral("Line 5, put")));
        QVERIFY(text.contains(QStringLiteral("Line 7, call")));
        QVERIFY(w->session().ObjStock() != nullptr);
        // The damaged options are left out, so only the two good strike rows count: 2 calls and 2
        // puts.
        QCOMPARE(w->session().ObjStock()->Calls()->Count(), 2);
        QCOMPARE(w->session().ObjStock()->Puts()->Count(), 2);
        // The raw lines are kept whole, for a later save.
        QCOMPARE(w->session().quoteLines(), lines);

        // Many: the first ten are shown, the others counted.
        m_dialogs->messages.clear();
        // Each added line has only five fields, so each counts as one more failure: 3 + 12 = 15.
        // Ten are listed in the message, and the remaining 5 appear as "... and 5 more."
        for (int i = 0; i < 12; ++i)
            lines.append(QStringLiteral("04 Feb 99.%1 (ABC BU-E),1,0,1,1").arg(i));
        writeLines(path, lines);
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        QTest::mouseClick(ui::cmdLoad(w), Qt::LeftButton);
        QCOMPARE(m_dialogs->messages.size(), 1);
        const QString many = m_dialogs->messages.first().text;
        QVERIFY2(many.startsWith(QStringLiteral("15 option(s) of the quote table could not be read")), qPrintable(many));
        QVERIFY2(many.endsWith(QStringLiteral("\r\n... and 5 more.")), qPrintable(many));
    }

    // Saves the shipped chain and checks the save dialog's request. It checks that the written
    // bytes match SAMPLE.opt, that the unsaved flag is cleared and that OptDir is written. It then
    // checks that the next open dialog starts in the saved folder.
    void saveWritesTheLinesAndRemembersTheFolder()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        const QString fileBefore = w->session().dataFile();
        w->session().setDataNotSaved(true);
        const QString path = m_dir.filePath(QStringLiteral("saved.opt"));
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        ui::chain(w)->cmdSave_Click();

        QCOMPARE(m_dialogs->fileQuestions.size(), 1);
        const auto& q = m_dialogs->fileQuestions.first();
        QVERIFY(q.save);
        QCOMPARE(q.request.title, QStringLiteral("Save option data to..."));
        QCOMPARE(q.request.nameFilters, kChainFilters);
        QCOMPARE(q.request.defaultSuffix, QStringLiteral("opt"));
        QVERIFY(!q.request.fileMustExist);
        QVERIFY(q.request.hideReadOnly);
        // The suggested file name is built from the stock code and the quote date, with an
        // upper-case OPT extension.
        QCOMPARE(QFileInfo(q.request.initialFile).fileName(), QStringLiteral("ZYX (ZYXON SYSTEMS INC) 2007.03.19.OPT"));

        QVERIFY(m_dialogs->messages.isEmpty());
        // The quote lines are written back unchanged, so the saved file and SAMPLE.opt hold
        // identical bytes.
        QCOMPARE(bytesOf(path), bytesOf(test::shippedFile(QStringLiteral("SAMPLE.opt"))));
        QVERIFY(!w->session().dataNotSaved());
        QCOMPARE(ui::lblTickerStatus(w)->text(), QStringLiteral(" Saved to ") + path);
        // Saving does not change the session's data file; only a load does, as the check at the
        // end of this test shows.
        QCOMPARE(w->session().dataFile(), fileBefore);
        QCOMPARE(QDir::cleanPath(settingText(appSettings(), QStringLiteral("Settings"), QStringLiteral("OptDir"), {})),
                 QDir::cleanPath(m_dir.path()));

        // The next dialog starts in that folder, and the saved file loads back.
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        const auto before = w->session().quoteLines();
        ui::chain(w)->LoadOptionDialog();
        // fileQuestions.last() is the open dialog's question. The save's question is still first
        // in the list.
        QCOMPARE(QDir::cleanPath(m_dialogs->fileQuestions.last().request.initialDir), QDir::cleanPath(m_dir.path()));
        QCOMPARE(w->session().quoteLines(), before);
        QCOMPARE(w->session().dataFile(), path);
    }

    // A path inside folders that do not exist cannot be written. The tests check that the failure
    // leaves no file, keeps the data flagged unsaved, leaves OptDir unset and puts no "Saved to"
    // in the status line.
    void failedSaveIsReportedAndLeavesTheDataUnsaved()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        w->session().setDataNotSaved(true);
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.opt"));
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        ui::chain(w)->SaveOptionDialog();

        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.first().text.contains(QStringLiteral("cannot be saved")));
        // style is a flag set, so the test checks only that the Critical bit is set.
        QVERIFY(m_dialogs->messages.first().style & Msg::Critical);
        QVERIFY(!QFile::exists(path));
        QVERIFY(w->session().dataNotSaved());
        QVERIFY(settingText(appSettings(), QStringLiteral("Settings"), QStringLiteral("OptDir"), QString()).isEmpty());
        QVERIFY(!ui::lblTickerStatus(w)->text().startsWith(QStringLiteral(" Saved to")));
    }

    // File > Save options to file, when the file got every line but the disk
    // could not sync its folder: the user hears what is true, and it is a
    // save (the data saved, its folder remembered).
    void aSaveTheDiskCouldNotConfirmSaysSoAndIsASave()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        // The window is shown and exposed because the save is chosen through the menu bar rather
        // than by calling the slot.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QString fileBefore = w->session().dataFile();
        w->session().setDataNotSaved(true);
        const QString path = m_dir.filePath(QStringLiteral("unconfirmed.opt"));
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({path}));
        {
            // The injected failure lasts only while calls exists, so it covers the menu choice and
            // nothing after it.
            test::FileSystemCalls calls;
            // The failure is keyed to the folder's canonical path. It fires only when the save
            // syncs that resolved path, and it reports EIO.
            calls.fail(test::FsCall::SyncFolder, EIO, QFileInfo(m_dir.path()).canonicalFilePath());
            QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&File"), QStringLiteral("Save options to file")));
        }
        QCOMPARE(m_dialogs->messages.size(), 1);
        // "input/output error" is the wording for EIO. The message says the file holds the data
        // and asks for another save, but the data still counts as saved.
        QCOMPARE(m_dialogs->messages[0].text,
                 QStringLiteral("The option data file \"%1\" holds the data now, but the disk could not confirm that "
                                "it will survive a crash or a power loss: input/output error. Save again before you "
                                "rely on it.")
                     .arg(path));
        // This is an exclamation with only OK, not the Critical style used when a file cannot be
        // written.
        QCOMPARE(m_dialogs->messages[0].style, Msg::OkOnly | Msg::Exclamation);
        QCOMPARE(bytesOf(path), bytesOf(test::shippedFile(QStringLiteral("SAMPLE.opt"))));
        QVERIFY(!w->session().dataNotSaved());
        QCOMPARE(w->session().dataFile(), fileBefore);
        QCOMPARE(QDir::cleanPath(settingText(appSettings(), QStringLiteral("Settings"), QStringLiteral("OptDir"), {})),
                 QDir::cleanPath(m_dir.path()));
        QCOMPARE(ui::lblTickerStatus(w)->text(), QStringLiteral(" Saved to ") + path);
    }

    // MainWindowRun with no arguments loads no chain, so Save is disabled. Calling
    // SaveOptionDialog directly must then ask no file question and show no message.
    void saveWithoutAChainAsksNothing()
    {
        test::MainWindowRun run;
        frmStrategies* w = run.window();
        QVERIFY(w->session().ObjStock() == nullptr);
        QVERIFY(!ui::cmdSave(w)->isEnabled());
        ui::chain(w)->SaveOptionDialog();
        QVERIFY(m_dialogs->fileQuestions.isEmpty());
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    // Makes three chooseStrategiesFile calls but queues only two answers. The third call therefore
    // returns an empty string, yet it is still recorded as a question. The two bool arguments
    // decide between save and open, as the recorded requests show.
    void strategiesFileDialogRequests()
    {
        test::MainWindowRun run(shippedArguments());
        frmStrategies* w = run.window();
        const QString chosen = m_dir.filePath(QStringLiteral("mine.stg"));
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({chosen}));
        QCOMPARE(ui::library(w)->chooseStrategiesFile(QStringLiteral("Save strategies to"), QStringLiteral("old.stg"), false, true),
                 chosen);
        m_dialogs->fileAnswers.push_back(ScriptedDialogs::chosen({chosen}));
        QCOMPARE(ui::library(w)->chooseStrategiesFile(QStringLiteral("Select strategies file"), QString(), true, false), chosen);
        // No answer is left in the queue, so this call returns empty.
        QCOMPARE(ui::library(w)->chooseStrategiesFile(QStringLiteral("Select strategies file"), QString(), true, false), QString());

        QCOMPARE(m_dialogs->fileQuestions.size(), 3);
        const auto& save = m_dialogs->fileQuestions.at(0);
        QVERIFY(save.save);
        QCOMPARE(save.request.title, QStringLiteral("Save strategies to"));
        QCOMPARE(save.request.initialFile, QStringLiteral("old.stg"));
        QCOMPARE(save.request.nameFilters,
                 (QStringList{QStringLiteral("Strategies (.stg) (*.stg)"), QStringLiteral("All Files (*.*) (*)")}));
        QCOMPARE(save.request.defaultSuffix, QStringLiteral("stg"));
        QVERIFY(!save.request.fileMustExist);
        // Unlike the chain dialogs, the strategies save request leaves hideReadOnly off and gives
        // no initial folder.
        QVERIFY(!save.request.hideReadOnly);
        QVERIFY(save.request.initialDir.isEmpty());
        const auto& open = m_dialogs->fileQuestions.at(1);
        QVERIFY(!open.save);
        QVERIFY(open.request.fileMustExist);
        QCOMPARE(open.request.owner, static_cast<int64_t>(w->winId()));
    }

private:
    // A single temporary folder serves every test in this object, so files written by earlier
    // tests are still there. Each test uses its own file names.
    QTemporaryDir m_dir;
    // Rebuilt in init and released in cleanup, so every test starts with no recorded messages and
    // no queued answers.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

TW_QTEST_MAIN(ChainFilesTest)
#include "ChainFilesTest.moc"
