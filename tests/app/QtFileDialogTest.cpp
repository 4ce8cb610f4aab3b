/*
 * Tests the file dialog that QtDialogs::runFileDialog shows by scripting it from inside its own
 * modal loop. Because runFileDialog blocks until the dialog closes, each test arms whenDialogShows
 * first, and only then makes the call. The callback finds the dialog as the active modal widget
 * and drives it through its named children: fileNameEdit, listView, fileTypeCombo and buttonBox.
 * Once the dialog closes, the test checks the FileDialogAnswer it got back. Before each test, init
 * writes four files into a temporary folder, and strategiesRequest points the dialog at that
 * folder.
 */
#include "app/QtDialogs.h"
#include "app/mCommonDialog.h"
#include "support/QtTestMain.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tw;

namespace {

// Runs `act` on the file dialog once it is up (the dialog's own event loop
// keeps running meanwhile).
void whenDialogShows(std::function<void(QFileDialog*)> act)
{
    // A zero-delay timer runs only once events are processed again, which happens inside the
    // dialog's loop while runFileDialog waits.
    QTimer::singleShot(0, [act] {
        QFileDialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isVisible();
        });
        // If no dialog appears, nothing is acted on, and the caller's checks then fail on values
        // left as they started.
        if (dialog == nullptr) {
            qWarning("no file dialog came up");
            return;
        }
        act(dialog);
    });
}

// Types a name into the dialog's file-name box, as the user would.
void typeName(QFileDialog* dialog, const QString& name)
{
    // Setting the text directly skips key handling and completion; if the box is not found,
    // nothing is typed.
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
}

// The names the dialog lists in its current folder.
QStringList listedNames(QFileDialog* dialog)
{
    // Only the rows under the view's root index are read, which is the folder currently shown; an
    // empty list means the view is absent or not yet filled.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int i = 0; i < view->model()->rowCount(root); ++i)
        names.append(view->model()->index(i, 0, root).data().toString());
    // Sorting makes the comparisons independent of the model's row order.
    names.sort();
    return names;
}

// Only some of these arguments are relied on elsewhere: the "|"-separated description/pattern
// pairs, the folder, the title and the default extension "stg".
FileDialogRequest strategiesRequest(const QString& folder)
{
    return filedialog::makeRequest(QString(), 0,
                                   filedialog::convertFilter(QStringLiteral("Strategies (.stg)|*.stg| All Files (*.*)|*.*")),
                                   1, folder, QStringLiteral("Select strategies file"), QStringLiteral("stg"), -1);
}

} // namespace

class QtFileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The set is chosen so that the .stg filter must match both DEFAULT.STG and mine.stg
        // whatever their case, while All Files must add README, which has no extension, and
        // chain.opt.
        for (const char* name : {"DEFAULT.STG", "mine.stg", "README", "chain.opt"}) {
            QFile f(m_dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }

    void openFiltersIgnoreCaseAndAllFilesMatchesNamesWithoutExtension()
    {
        QStringList stgListing;
        QStringList allListing;
        QStringList comboItems;
        whenDialogShows([&](QFileDialog* d) {
            (void)QTest::qWaitFor([&] { return listedNames(d).size() == 2; });
            stgListing = listedNames(d);
            if (auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < combo->count(); ++i)
                    comboItems.append(combo->itemText(i));
            }
            // Selecting the second filter, All Files, should list all four files.
            d->selectNameFilter(d->nameFilters().at(1));
            (void)QTest::qWaitFor([&] { return listedNames(d).size() == 4; });
            allListing = listedNames(d);
            typeName(d, QStringLiteral("DEFAULT.STG"));
            static_cast<QDialog*>(d)->accept();
        });
        const FileDialogAnswer a = QtDialogs::runFileDialog(false, strategiesRequest(m_dir.path()));
        QCOMPARE(stgListing, QStringList({QStringLiteral("DEFAULT.STG"), QStringLiteral("mine.stg")}));
        QCOMPARE(allListing.size(), 4);
        QVERIFY(allListing.contains(QStringLiteral("README")));
        QCOMPARE(comboItems, QStringList({QStringLiteral("Strategies (.stg)"), QStringLiteral("All Files (*.*)")}));
        QCOMPARE(a.result, int(FileDialogAnswer::Chosen));
        QCOMPARE(a.files, QStringList({m_dir.filePath(QStringLiteral("DEFAULT.STG"))}));
        // The answer reports the filter chosen in the combo during the dialog, not the one the
        // request began with.
        QCOMPARE(a.selectedFilter, 1);
    }

    // A path typed or pasted whole, of a file in a hidden folder (where a kept
    // file lies) or elsewhere, enables Open, and Open opens it.
    void aTypedOrPastedPathIsOpenedByTheButton_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("paste");
        QTest::newRow("hidden folder, typed") << QStringLiteral(".config/tarnwell") << false;
        QTest::newRow("hidden folder, pasted") << QStringLiteral(".config/tarnwell") << true;
        QTest::newRow("another folder, typed") << QStringLiteral("elsewhere") << false;
    }
    void aTypedOrPastedPathIsOpenedByTheButton()
    {
        QFETCH(QString, folder);
        QFETCH(bool, paste);
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        const QString path = QDir(m_dir.filePath(folder)).filePath(QStringLiteral("Unsaved strategies 2026-01-02 03-04-05.stg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        bool enabled = false;
        whenDialogShows([&](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QPushButton* open = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
            // The window must be active before the edit gets keyboard focus and the Ctrl+V paste.
            QVERIFY(QTest::qWaitForWindowActive(d));
            // Once it has listed its folder, which holds the hidden one.
            QTRY_VERIFY(!listedNames(d).isEmpty());
            edit->setFocus();
            QVERIFY(edit->hasFocus());
            if (paste) {
                QGuiApplication::clipboard()->setText(path);
                QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(edit, path);
            }
            // This is read before the click, because the click is expected to close the dialog.
            enabled = open->isEnabled();
            // A click through the window, as the pointer's: the name's
            // completions listed meanwhile do not take it.
            QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, open->mapTo(d, open->rect().center()));
            // Rejecting here only if the click failed lets runFileDialog return, so the checks
            // below can report the failure.
            if (d->isVisible())
                d->reject();
        });
        FileDialogRequest load = strategiesRequest(m_dir.path()); // as File > Load strategies asks
        // With fileMustExist set, as a load asks, the typed path must still be accepted because
        // the file exists.
        load.fileMustExist = true;
        const FileDialogAnswer a = QtDialogs::runFileDialog(false, load);
        QVERIFY(enabled);
        QCOMPARE(a.result, int(FileDialogAnswer::Chosen));
        QCOMPARE(a.files, QStringList({path}));
    }

    void cancelledDialog()
    {
        // A rejected dialog must give Cancelled and an empty file list.
        whenDialogShows([](QFileDialog* d) { d->reject(); });
        const FileDialogAnswer a = QtDialogs::runFileDialog(false, strategiesRequest(m_dir.path()));
        QCOMPARE(a.result, int(FileDialogAnswer::Cancelled));
        QVERIFY(a.files.isEmpty());
    }

    void ownerAndTitle()
    {
        QWidget owner;
        owner.show();
        QWidget* parentSeen = nullptr;
        QString titleSeen;
        whenDialogShows([&](QFileDialog* d) {
            parentSeen = d->parentWidget();
            titleSeen = d->windowTitle();
            d->reject();
        });
        FileDialogRequest r = strategiesRequest(m_dir.path());
        // The owner is passed as a native window id; the dialog must map it back to this widget to
        // be parented by it.
        r.owner = static_cast<int64_t>(owner.winId());
        QtDialogs::runFileDialog(false, r);
        QCOMPARE(parentSeen, &owner);
        QCOMPARE(titleSeen, QStringLiteral("Select strategies file"));
    }

    void saveAddsDefaultExtension()
    {
        whenDialogShows([](QFileDialog* d) {
            typeName(d, QStringLiteral("fresh"));
            static_cast<QDialog*>(d)->accept();
        });
        const FileDialogAnswer a = QtDialogs::runFileDialog(true, strategiesRequest(m_dir.path()));
        QCOMPARE(a.result, int(FileDialogAnswer::Chosen));
        QCOMPARE(a.files, QStringList({m_dir.filePath(QStringLiteral("fresh.stg"))}));
    }

    void saveAsksBeforeReplacingAFile()
    {
        QString question;
        bool stillOpenAfterNo = false;
        whenDialogShows([&](QFileDialog* d) {
            // Answer the replace question with No; the dialog stays up.
            QTimer::singleShot(0, [&] {
                QMessageBox* box = nullptr;
                (void)QTest::qWaitFor([&] {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box != nullptr;
                });
                if (box == nullptr)
                    return;
                question = box->text();
                box->button(QMessageBox::No)->click();
            });
            typeName(d, QStringLiteral("mine.stg"));
            // Accepting an existing name in a save dialog asks before replacing it; this call
            // returns only after the timer has answered No.
            static_cast<QDialog*>(d)->accept();
            // After No, the dialog must still be up.
            stillOpenAfterNo = d->isVisible();
            // Rejecting then ends it, so the answer is Cancelled.
            d->reject();
        });
        const FileDialogAnswer a = QtDialogs::runFileDialog(true, strategiesRequest(m_dir.path()));
        QVERIFY2(question.contains(QStringLiteral("mine.stg")), qPrintable(question));
        QVERIFY(stillOpenAfterNo);
        QCOMPARE(a.result, int(FileDialogAnswer::Cancelled));
    }

private:
    // The folder lives as long as the test object, so init rewrites the same four files before
    // each test, and folders made by earlier tests remain.
    QTemporaryDir m_dir;
};

TW_QTEST_MAIN(QtFileDialogTest)

#include "QtFileDialogTest.moc"
