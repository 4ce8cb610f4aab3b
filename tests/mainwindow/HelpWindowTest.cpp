// The Help menu and the toolbar's help button open the program's own help
// window (no web browser needed): the contents, the index with its keyword
// search, Back, Forward and Contents, and a place that is kept from one
// opening to the next. Everything is reached by clicks and keys.
//
// What the pages say is held against the running program where a page gives
// it in numbers or names: the price-source example against the evaluated
// legs of the shipped chain and strategies, the expiration classes against
// the chain's mapping, the Windows menu's items and the model under which
// the dividends box is shown, and every key a page names pressed where it
// works. Every entry of the contents is shown whole, and every keyword of
// the index leads to a place its page has.

#include "support/MainWindowControls.h"
#include "MainWindowFixtures.h"

#include "app/CAppSettings.h"
#include "app/QtDialogs.h"
#include "app/Tools.h"
#include "app/HelpContents.h"
#include "app/HelpFile.h"
#include "app/frmHelp.h"
#include "mainwindow/frmStrategies.h"
#include "model/Evaluation.h"
#include "model/OptionsCollection.h"
#include "model/StrategyTemplates.h"
#include "model/stock.h"
#include "platform/PopupMenu.h"
#include "platform/Toolbar.h"
#include "platform/WindowGeometry.h"
#include "support/MainWindowRun.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace tw;

namespace {

// Scripted questions, but the real help window.
class RealHelp : public test::ScriptedDialogs {
public:
    bool showHelp(const QUrl& page) override { return QtDialogs().showHelp(page); }
};

QString shownPage(const frmHelp* h)
{
    return QFileInfo(h->txtPage->source().toLocalFile()).fileName();
}

QString helpPage(const char* page)
{
    QFile f(QDir(helpFolder()).filePath(QLatin1String(page)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

    test::SampleFiles m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.write());
        test::environment().clearSettings();
        test::storeQuietStart();
    }

    void helpCommandsOpenTheProgramsOwnHelpWindow()
    {
        RealHelp dialogs;
        test::MainWindowRun run({"-S", m_files.stg});
        frmStrategies* w = run.window();
        QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&Help"), QStringLiteral("&Contents")));
        QPointer<frmHelp> help = frmHelp::loaded();
        QVERIFY(help != nullptr && help->isVisible());
        // No larger than the screen (the offscreen one of 800 x 600).
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().size().expandedTo(help->frameGeometry().size())
                == QGuiApplication::primaryScreen()->availableGeometry().size());
        QCOMPARE(shownPage(help), QStringLiteral("t01.htm"));
        QCOMPARE(help->tabNavigation->currentIndex(), 0);
        QVERIFY(dialogs.openedUrls.isEmpty()); // no browser
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(help->tvContents->topLevelItemCount(), 3);
        // Every entry whole, none cut short, in the pane as it opens.
        QTreeWidget* contents = help->tvContents;
        const int margins = 2 * (contents->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, contents) + 1);
        for (QTreeWidgetItemIterator it(contents); *it != nullptr; ++it) {
            const QRect shown = contents->visualItemRect(*it);
            QVERIFY2(shown.width() >= contents->fontMetrics().horizontalAdvance((*it)->text(0)) + margins
                         && shown.right() < contents->viewport()->width(),
                     qPrintable((*it)->text(0)));
        }

        // A click on a book of the contents shows its page; Back returns,
        // Forward goes there again, Contents shows the contents page.
        QTreeWidgetItem* charts = help->tvContents->topLevelItem(2);
        help->tvContents->scrollToItem(charts);
        QTest::mouseClick(help->tvContents->viewport(), Qt::LeftButton, {},
                          help->tvContents->visualItemRect(charts).center());
        QCOMPARE(shownPage(help), QStringLiteral("t06.htm"));
        QVERIFY(help->cmdBack->isEnabled());
        QVERIFY(!help->cmdForward->isEnabled());
        QTest::mouseClick(help->cmdBack, Qt::LeftButton);
        QCOMPARE(shownPage(help), QStringLiteral("t01.htm"));
        QVERIFY(help->cmdForward->isEnabled());
        QTest::mouseClick(help->cmdForward, Qt::LeftButton);
        QCOMPARE(shownPage(help), QStringLiteral("t06.htm"));
        QVERIFY(!help->cmdForward->isEnabled());
        QTest::mouseClick(help->cmdContents, Qt::LeftButton);
        QCOMPARE(shownPage(help), QStringLiteral("t01.htm"));
        QCOMPARE(help->tabNavigation->currentIndex(), 0);

        // Help > Index: the same window, at its index; a typed keyword and
        // Return go to its section.
        QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&Help"), QStringLiteral("&Index")));
        QCOMPARE(frmHelp::loaded(), help.data());
        QCOMPARE(help->tabNavigation->currentIndex(), 1);
        QTest::keyClicks(help->txtIndex, QStringLiteral("gamma"));
        QTest::keyClick(help->txtIndex, Qt::Key_Return);
        QCOMPARE(shownPage(help), QStringLiteral("t06.htm"));
        QCOMPARE(help->txtPage->source().fragment(), QStringLiteral("y"));
        // A click on the keyword in the list goes to its section too.
        QTest::mouseClick(help->cmdContents, Qt::LeftButton);
        QCOMPARE(shownPage(help), QStringLiteral("t01.htm"));
        help->tabNavigation->setCurrentIndex(1);
        QCOMPARE(help->lstIndex->count(), 1);
        QTest::mouseClick(help->lstIndex->viewport(), Qt::LeftButton, {},
                          help->lstIndex->visualItemRect(help->lstIndex->item(0)).center());
        QCOMPARE(shownPage(help), QStringLiteral("t06.htm"));
        QCOMPARE(help->txtPage->source().fragment(), QStringLiteral("y"));

        // The toolbar's help button shows the contents again.
        const int b = ui::tbrTools(w)->ButtonIndex(QStringLiteral("help"));
        QVERIFY(b > 0);
        QTest::mouseClick(ui::tbrTools(w)->ButtonWidget(b), Qt::LeftButton);
        QCOMPARE(shownPage(help), QStringLiteral("t01.htm"));
        QVERIFY(dialogs.messages.isEmpty());

        // The window's place is kept: the next opening puts it back.
        platform::setOuterPixels(help, QRect(70, 60, 640, 480));
        QTRY_COMPARE(help->frameGeometry(), QRect(70, 60, 640, 480));
        help->close();
        QTRY_VERIFY(help.isNull());
        QCOMPARE(appSettings().GetAllKeys(QStringLiteral("Windows settings\\frmHelp")).size(), 9);
        QVERIFY(test::chooseFromMenuBar(w, QStringLiteral("&Help"), QStringLiteral("&Contents")));
        help = frmHelp::loaded();
        QVERIFY(help != nullptr);
        QTRY_COMPARE(help->frameGeometry(), QRect(70, 60, 640, 480));
        help->close();
    }

    void theSetupPriceExampleIsWhatTheProgramShows()
    {
        const QString page = helpPage(HelpTopic::Contents);
        const auto example = QRegularExpression(QStringLiteral("id=\"bidask-example\">(.*?)</p>"),
                                                QRegularExpression::DotMatchesEverythingOption).match(page);
        QVERIFY2(example.hasMatch(), "the contents page has no price-source example");
        const QString text = QTextDocumentFragment::fromHtml(example.captured(1)).toPlainText().simplified();
        const QString strategy = QRegularExpression(QStringLiteral("<i>([^<]+)</i> under")).match(example.captured(1)).captured(1);
        const QString total = QRegularExpression(QStringLiteral("opens at ([0-9]+\\.[0-9]+) debit")).match(text).captured(1);
        // A price of more than cents: the page says how the grid shows it.
        QStringList rounded;
        static const QRegularExpression number(QStringLiteral("[0-9]+\\.[0-9]+"));
        for (auto it = number.globalMatch(text.section(QStringLiteral("rounded to cents:"), 1).section(QStringLiteral(". "), 0, 0));
             it.hasNext();)
            rounded.append(it.next().captured());

        test::ScriptedDialogs dialogs;
        test::MainWindowRun run(test::shippedLibraryAndChain());
        frmStrategies* w = run.window();
        const auto nodes = ui::tvStrategies(w)->findItems(strategy, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(nodes.size(), 1);
        QVERIFY(test::clickTreeNode(w, ui::library(w)->nodeKey(nodes.first())));
        QTest::mouseClick(ui::optBidAsk(w), Qt::LeftButton);

        // Each option the example names: its quote as the chain has it, the
        // price the program gives it, and that price in the grid for a leg.
        const platform::Grid* grid = ui::gdSelected(w);
        int legs = 0;
        const QRegularExpression quoted(QStringLiteral("(call|put) (ZYX \\S+) \\(bid %1, ask %1\\)\\s+(?:is priced|at) %1")
                                            .arg(QStringLiteral("([0-9]+\\.[0-9]+)")));
        for (auto it = quoted.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const auto& side = m.captured(1) == QLatin1String("call") ? w->session().ObjStock()->Calls()
                                                                       : w->session().ObjStock()->Puts();
            const auto option = std::find_if(side->begin(), side->end(), [&](const auto& o) { return o->Code() == m.captured(2); });
            QVERIFY2(option != side->end(), qPrintable(m.captured(2)));
            QCOMPARE((*option)->Bid().toDouble(), m.captured(3).toDouble());
            QCOMPARE((*option)->Ask().toDouble(), m.captured(4).toDouble());
            const double price = m.captured(5).toDouble();
            QCOMPARE(bidAskPrice((*option)->Bid(), (*option)->Ask()), price);
            for (int row = 1; row <= grid->Rows(); ++row) {
                if (grid->CellText(row, 3) == m.captured(2)) {
                    ++legs;
                    if (m.captured(5).section(u'.', 1).size() <= 2)
                        QCOMPARE(grid->CellText(row, 7), m.captured(5));
                    else
                        QVERIFY2(rounded.contains(grid->CellText(row, 7)), qPrintable(grid->CellText(row, 7)));
                    QVERIFY(grid->CellText(row, 8).startsWith(QString::number(price * 100, 'f', 2)));
                }
            }
        }
        QCOMPARE(legs, w->session().selectedParams()->Count());
        QCOMPARE(grid->CellText(grid->Rows() - 1, 9), QStringLiteral("Initial position price: %1 debit ").arg(total));
    }

    void theExpirationClassTableIsTheChainsMapping()
    {
        const QString page = helpPage(HelpTopic::Contents);
        const QString table = page.mid(page.indexOf(QLatin1String("id=\"classes\"")));
        static const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>([^<]+)</td><td>([^<]+)</td><td>([^<]+)</td></tr>"));
        static const QStringList classes{"Near term 1", "Near term 2", "Long term 1", "Long term 2",
                                         "Long term 3", "LEAPS 1y", "LEAPS 2y"};
        // The columns: 7 or more expirations (tried with 7 and 8), 6, 4.
        const QList<QList<int>> counts{{7, 8}, {6}, {4}};
        int rows = 0;
        for (auto it = row.globalMatch(table.left(table.indexOf(QLatin1String("</table>")))); it.hasNext(); ++rows) {
            const auto m = it.next();
            const int cls = static_cast<int>(classes.indexOf(m.captured(1))) + 1;
            for (int column = 0; column < counts.size(); ++column) {
                const QString cell = m.captured(column + 2); // "4th", "none"
                for (int n : counts.at(column))
                    QCOMPARE(OptionsCollection::chainExpirationOfClass(n, cls), cell.chopped(2).toInt());
            }
        }
        QCOMPARE(rows, 7);
    }

    // The Windows menu's items by the names the page gives them; the
    // dividends box shown under the model the page names, and only there;
    // every keyword of the index leading to a place its page has, kept work
    // among them.
    void theMenuTheModelAndTheIndexAreThoseOfTheProgram()
    {
        const QString page = helpPage(HelpTopic::Contents);
        const auto row = [&page](const QString& name) {
            return QRegularExpression(QStringLiteral("<tr><td>%1</td><td>(.*?)</td></tr>").arg(QRegularExpression::escape(name)),
                                      QRegularExpression::DotMatchesEverythingOption)
                .match(page)
                .captured(1);
        };
        test::ScriptedDialogs dialogs;
        test::MainWindowRun run(test::shippedLibraryAndChain());
        frmStrategies* w = run.window();

        QStringList named;
        static const QRegularExpression italic(QStringLiteral("<i>([^<]+)</i>"));
        for (auto it = italic.globalMatch(row(QStringLiteral("Windows"))); it.hasNext();)
            named.append(it.next().captured(1));
        QMenu* windows = test::openMenuBarMenu(w, QStringLiteral("&Windows"));
        QVERIFY(windows != nullptr);
        QStringList items;
        for (QAction* a : windows->actions())
            items.append(a->text().remove(u'&'));
        windows->close();
        QCOMPARE(named.size(), 3);
        for (const QString& n : named)
            QVERIFY2(items.contains(n), qPrintable(n + QStringLiteral(" is not in the menu: ") + items.join(u'|')));

        const QString model = QRegularExpression(QStringLiteral("shown only while <b>([^<]+)</b> is the model"))
                                  .match(row(QStringLiteral("Dividends (%)")))
                                  .captured(1);
        QComboBox* models = ui::cmbModel(w);
        QVERIFY(models->findText(model) >= 0);
        QVERIFY(test::focusOn(models));
        QTest::keyClick(models, Qt::Key_Home);
        for (int i = 0; i < models->count(); ++i) {
            QCOMPARE(models->currentIndex(), i);
            QCOMPARE(ui::txtDividends(w)->isVisible(), models->currentText() == model);
            QTest::keyClick(models, Qt::Key_Down);
        }

        QStringList keywords;
        for (const HelpEntry& e : helpIndex(helpFolder())) {
            keywords.append(e.title);
            const QString target = QFileInfo(e.url.toLocalFile()).fileName();
            if (!e.url.fragment().isEmpty())
                QVERIFY2(helpPage(qPrintable(target)).contains(QStringLiteral("id=\"%1\"").arg(e.url.fragment())),
                         qPrintable(e.title));
        }
        QVERIFY(keywords.contains(QStringLiteral("Kept work")));
    }

    void everyKeyTheHelpNamesWorks()
    {
        QStringList named;
        static const QRegularExpression kbd(QStringLiteral("<kbd>([^<]+)</kbd>"));
        for (const char* page : {HelpTopic::Contents, HelpTopic::FormattedText, HelpTopic::ChartWindow}) {
            for (auto it = kbd.globalMatch(helpPage(page)); it.hasNext();)
                named.append(it.next().captured(1));
        }
        test::ScriptedDialogs dialogs;
        test::MainWindowRun run(test::shippedLibraryAndChain());
        frmStrategies* w = run.window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(test::clickTreeNode(w, QStringLiteral("T1S1")));
        QLineEdit* volatility = ui::txtVolatility(w);
        platform::Grid* legs = ui::gdParams(w);
        const auto typeVolatility = [&](const QString& text, Qt::Key key) {
            QVERIFY(test::focusOn(volatility));
            volatility->selectAll();
            QTest::keyClicks(volatility, text);
            QTest::keyClick(volatility, key);
        };
        const auto onLeg = [&](int column, Qt::Key key) {
            QTest::mouseClick(legs->view()->viewport(), Qt::LeftButton, {}, test::gridCellCentre(legs, 1, column));
            QTest::keyClick(legs->view(), key);
        };
        const auto treePopup = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(ui::tvStrategies(w), key, modifiers);
            QMenu* popup = ui::m_cStrategiesMenu(w)->ActivePopup();
            QVERIFY(popup != nullptr && popup->isVisible());
            popup->close();
        };
        // The first word of the description selected, the key switches its look.
        const auto formats = [&](Qt::Key key, const std::function<bool(const QTextCharFormat&)>& on) {
            platform::RichTextBox* box = ui::rtfDescription(w);
            QVERIFY(test::focusOn(box));
            QTextCursor word(box->document());
            word.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
            box->setTextCursor(word);
            const bool before = on(box->textCursor().charFormat());
            QTest::keyClick(box, key, Qt::ControlModifier);
            QCOMPARE(on(box->textCursor().charFormat()), !before);
        };
        // In this order: the leg F2 changes is the one Delete then takes.
        const QList<std::pair<QString, std::function<void()>>> presses{
            {QStringLiteral("Enter"),
             [&] {
                 typeVolatility(QStringLiteral("50"), Qt::Key_Return);
                 QCOMPARE(w->session().volatility(), 50.0);
             }},
            {QStringLiteral("Esc"),
             [&] {
                 typeVolatility(QStringLiteral("abc"), Qt::Key_Escape);
                 QCOMPARE(volatility->text(), QString::number(w->session().volatility()));
             }},
            {QStringLiteral("F2"),
             [&] {
                 onLeg(6, Qt::Key_F2);
                 ui::txtEdit(w)->selectAll();
                 QTest::keyClicks(ui::txtEdit(w), QStringLiteral("3"));
                 QTest::keyClick(ui::txtEdit(w), Qt::Key_Return);
                 QVERIFY(!ui::txtEdit(w)->isVisible());
                 QCOMPARE(w->session().selectedParams()->Item(1)->Quantity(), 3);
             }},
            {QStringLiteral("Delete"),
             [&] {
                 onLeg(2, Qt::Key_Delete);
                 QCOMPARE(w->session().selectedParams()->Count(), 0);
             }},
            {QStringLiteral("Menu"), [&] { treePopup(Qt::Key_Menu, Qt::NoModifier); }},
            {QStringLiteral("Shift+F10"), [&] { treePopup(Qt::Key_F10, Qt::ShiftModifier); }},
            {QStringLiteral("Ctrl+B"),
             [&] { formats(Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }); }},
            {QStringLiteral("Ctrl+I"), [&] { formats(Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }); }},
            {QStringLiteral("Ctrl+U"), [&] { formats(Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }); }},
        };
        for (const auto& [key, check] : presses) {
            if (named.removeAll(key) > 0)
                check();
        }
        QVERIFY2(named.isEmpty(), qPrintable(QStringLiteral("keys named that no check presses: ") + named.join(", ")));
        QVERIFY(dialogs.errorReports.isEmpty());
    }
};

TW_QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
