// The switchable message box: the window itself (its check box stores the
// choice at every click, OK ends it, Enter confirms), the real dialogs
// showing it modally, and ShowMessageOnce remembering "show this message in
// the future" per message identifier; the plain message box, whose text
// (a long path too, with or without blanks) is shown whole and copied as it
// is, which a screen reader meets as an alert with its message, and which
// Escape and its close box answer safely; and the start's list of kept work,
// whose choices go to its handler, by mouse and by keys, each button named
// with its file for a screen reader.
#include "app/CAppSettings.h"
#include "app/QtDialogs.h"
#include "app/Tools.h"
#include "app/MessageDialog.h"
#include "app/frmKeptWork.h"
#include "app/frmMessageBox.h"
#include "platform/Accessible.h"
#include "platform/SelectableText.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QTextBlock>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace tw;

namespace {

const QString kSettings = QStringLiteral("Settings");

QVariant stored(const QString& id)
{
    return appSettings().GetSetting(kSettings, QStringLiteral("ShowErrorMesssage") + id, QVariant());
}

void forget(const QString& id)
{
    if (stored(id).isValid())
        appSettings().DeleteSetting(kSettings, QStringLiteral("ShowErrorMesssage") + id);
}

QString accessibleText(QObject* object, QAccessible::Text text)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object);
    return i != nullptr ? i->text(text) : QStringLiteral("(none)");
}

// A message box as a screen reader meets it: an alert, named with its title
// and described by its message, and its message a label named with the text
// (which the reader speaks with the alert).
void checkAlert(QDialog* box, QWidget* message, const QString& text)
{
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(alert->role(), QAccessible::AlertMessage);
    QCOMPARE(alert->text(QAccessible::Name), box->windowTitle());
    QCOMPARE(alert->text(QAccessible::Description), text);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(message);
    QCOMPARE(label->role(), QAccessible::StaticText);
    QCOMPARE(label->text(QAccessible::Name), text);
    QAccessibleInterface* up = label->parent(); // in the alert, where the reader finds it
    while (up != nullptr && up->object() != box)
        up = up->parent();
    QVERIFY(up != nullptr);
    if (qobject_cast<platform::SelectableText*>(message) != nullptr) { // read as a text control is
        QAccessibleTextInterface* read = label->textInterface();
        QVERIFY(read != nullptr);
        QCOMPARE(read->text(0, read->characterCount()), text);
        // A reader selects as the mouse does: the text control's selection.
        const int from = static_cast<int>(text.indexOf(u'\n')) + 1;
        read->setSelection(0, from, read->characterCount());
        QCOMPARE(static_cast<QTextEdit*>(message)->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
                 text.mid(from));
        read->removeSelection(0);
        QCOMPARE(read->selectionCount(), 0);
    }
}

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        for (const char* id : {"INVDATA", "INETFAIL", "SRCHFAIL", "X"})
            forget(QLatin1String(id));
    }

    void windowStoresTheChoiceAtEveryClick()
    {
        frmMessageBox box;
        box.setID(QStringLiteral("INETFAIL"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(box.Label1->text(),
                 QStringLiteral("Please check our website for software updates if the problem persists"));
        QCOMPARE(box.chkDontShow->text(), QStringLiteral("show this message in the future"));
        QVERIFY(box.chkDontShow->isChecked());
        QVERIFY(box.lblMessage->font().bold());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(QApplication::focusWidget(), box.cmdOK);

        QTest::mouseClick(box.chkDontShow, Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("INETFAIL")), QVariant(0));
        QTest::mouseClick(box.chkDontShow, Qt::LeftButton);
        QCOMPARE(stored(QStringLiteral("INETFAIL")), QVariant(1));
        QTest::mouseClick(box.chkDontShow, Qt::LeftButton);
        // Enter confirms: the window goes, the choice stays.
        QTest::keyClick(&box, Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(stored(QStringLiteral("INETFAIL")), QVariant(0));

        // Another window for the same message starts from the choice.
        frmMessageBox again;
        again.setID(QStringLiteral("INETFAIL"));
        QVERIFY(!again.chkDontShow->isChecked());
        // A value that is no number keeps the message shown.
        appSettings().SaveSetting(kSettings, QStringLiteral("ShowErrorMesssageX"), QStringLiteral("garbage"));
        again.setID(QStringLiteral("X"));
        QVERIFY(again.chkDontShow->isChecked());
    }

    void realDialogsShowTheWindowModally()
    {
        QtDialogs real;
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<frmMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            shown = true;
            QCOMPARE(box->lblMessage->text(), QStringLiteral("Can't download data.\nCheck it."));
            checkAlert(box, box->lblMessage, QStringLiteral("Can't download data.\nCheck it."));
            QTest::mouseClick(box->chkDontShow, Qt::LeftButton);
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
        });
        const bool keep = real.switchableMessage(QStringLiteral("Can't download data.\r\nCheck it."),
                                                 QStringLiteral("INVDATA"));
        QVERIFY(shown);
        QVERIFY(!keep);
        QCOMPARE(stored(QStringLiteral("INVDATA")), QVariant(0));
    }

    void aLongPathIsShownWholeAndCopiedAsItIs_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("with blanks") << QStringLiteral(
            "/home/trader/Documents/the compliance team in Frankfurt am Main/"
            "quarterly reviews of option strategies/Unsaved strategies 2026-01-02 03-04-05.stg");
        // A name wider than the box, with no place to break a line.
        QTest::newRow("without blanks") << QStringLiteral(
            "/home/trader/.config/tarnwell/Unsaved_strategies_of_the_compliance_team_in_Frankfurt_am_Main_for_"
            "the_quarterly_review_of_2026.stg");
    }
    void aLongPathIsShownWholeAndCopiedAsItIs()
    {
        QFETCH(QString, path);
        const QString text = QStringLiteral("They were kept in\n%1\n\nOpen them.").arg(path);
        QString copied;
        int answer = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            const auto closed = qScopeGuard([box] { box->reject(); }); // also after a failed check
            auto* shown = box->findChild<platform::SelectableText*>(QStringLiteral("txtMessage"));
            QVERIFY(shown != nullptr);
            // The text as it is, wrapped onto more lines than it has, and
            // every line of it within the box, none wider than the text's
            // room (a path cut at the edge would be).
            QCOMPARE(shown->text(), text);
            QVERIFY(shown->document()->documentLayout()->documentSize().height() <= shown->viewport()->height());
            QVERIFY(shown->document()->findBlockByNumber(1).layout()->lineCount() > 1);
            for (QTextBlock b = shown->document()->begin(); b.isValid(); b = b.next()) {
                for (int l = 0; l < b.layout()->lineCount(); ++l)
                    QVERIFY(b.layout()->lineAt(l).naturalTextWidth() <= shown->viewport()->width());
            }
            QVERIFY(box->frameGeometry().width() <= box->screen()->availableGeometry().width());
            checkAlert(box, shown, text);
            // A triple click takes the path's line, Ctrl+C copies it.
            QTextCursor line(shown->document()->findBlockByNumber(1));
            const QPoint at = shown->cursorRect(line).center() + QPoint(4, 0);
            QTest::mouseDClick(shown->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, at);
            QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            // Enter answers with the default button.
            QTest::keyClick(box, Qt::Key_Return);
        });
        answer = QtDialogs().messageBox(text, Msg::YesNo | Msg::Information | Msg::DefaultButton2, QStringLiteral("Tarnwell"));
        QCOMPARE(copied, path);
        QCOMPARE(answer, int(Msg::No));
    }

    // Where a screen reader listens, Qt describes a window already while it
    // is being built: the alert replaces that description.
    void aWindowDescribedBeforeIsAnAlertOnceMadeOne()
    {
        QDialog box;
        QCOMPARE(QAccessible::queryAccessibleInterface(&box)->role(), QAccessible::Dialog);
        platform::makeAccessibleAlert(&box, QStringLiteral("Saved."));
        QCOMPARE(QAccessible::queryAccessibleInterface(&box)->role(), QAccessible::AlertMessage);
        QCOMPARE(accessibleText(&box, QAccessible::Description), QStringLiteral("Saved."));
    }

    // A question whose Yes cannot be undone: Escape and the close box answer
    // No, as its default button does, whatever has the focus.
    void escapeAndTheCloseBoxAnswerNo()
    {
        const QString question = QStringLiteral("Throw away the changed strategies kept in\n/home/trader/Unsaved strategies "
                                                "1.stg\n\nThe file is deleted; this cannot be undone.");
        for (const bool escape : {true, false}) {
            bool asked = false;
            QTimer::singleShot(0, this, [&] {
                auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                const auto closed = qScopeGuard([box] { box->reject(); }); // also after a failed check
                asked = true;
                auto* yes = box->findChildren<QPushButton*>().value(0);
                QCOMPARE(yes->text(), QStringLiteral("&Yes"));
                yes->setFocus();
                if (escape)
                    QTest::keyClick(yes, Qt::Key_Escape);
                else
                    box->windowHandle()->close(); // as the window manager's close box asks
            });
            QCOMPARE(QtDialogs().messageBox(question, Msg::YesNo | Msg::Exclamation | Msg::DefaultButton2, QString()),
                     int(Msg::No));
            QVERIFY(asked);
        }
    }

    // Each kept file's choice goes to the handler at once; one it does not
    // carry out (a question answered No) stays open, and the list closes once
    // every file is settled.
    void theListOfKeptWorkHandsEachChoiceToItsHandler()
    {
        QList<QPair<int, KeptChoice>> asked;
        bool refuse = true;
        frmKeptWork list(QStringLiteral("Kept."),
                         {{QStringLiteral("Changed strategies"), QStringLiteral("/a/Unsaved strategies 1.stg")},
                          {QStringLiteral("Downloaded quotes of ZYX"), QStringLiteral("/a/Unsaved quotes 1 ZYX.opt")}},
                         [&](int index, KeptChoice choice) {
                             asked.append({index, choice});
                             return !(choice == KeptChoice::ThrowAway && std::exchange(refuse, false));
                         });
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto button = [&list](const char* name) { return list.findChild<QPushButton*>(QLatin1String(name)); };
        QCOMPARE(list.findChild<platform::SelectableText*>(QStringLiteral("txtPath2"))->text(),
                 QStringLiteral("/a/Unsaved quotes 1 ZYX.opt"));
        QTest::mouseClick(button("cmdThrowAway2"), Qt::LeftButton);
        QVERIFY(button("cmdOpen2")->isEnabled());
        QTest::mouseClick(button("cmdThrowAway2"), Qt::LeftButton);
        QVERIFY(!button("cmdOpen2")->isEnabled());
        QCOMPARE(list.findChild<QLabel*>(QStringLiteral("lblState2"))->text(), QStringLiteral("Thrown away."));
        QVERIFY(list.isVisible());
        // The keyboard reaches the next file's Open.
        QVERIFY(button("cmdOpen1")->hasFocus());
        QTest::keyClick(button("cmdOpen1"), Qt::Key_Space);
        QVERIFY(!list.isVisible());
        QCOMPARE(asked, (QList<QPair<int, KeptChoice>>{{1, KeptChoice::ThrowAway}, {1, KeptChoice::ThrowAway}, {0, KeptChoice::Open}}));
    }

    // By keys alone: Enter presses the focused button, elsewhere in a row
    // that row's Open; an access key acts on the row that has the focus
    // (each of two rows has an Open, a Later and a Throw away). A reader
    // hears each button with its file. Two files are shown whole, without a
    // scroll bar, in a large font too.
    void theListOfKeptWorkByKeyboardAndForAReader()
    {
        const QList<KeptWorkEntry> entries{
            {QStringLiteral("Changed strategies, kept on 2026-01-02 at 03:04:05"),
             QStringLiteral("/home/trader/.config/tarnwell/Unsaved strategies 2026-01-02 03-04-05.stg")},
            {QStringLiteral("Downloaded quotes of ZYX, kept on 2026-01-02 at 03:04:05"),
             QStringLiteral("/home/trader/.config/tarnwell/Unsaved quotes 2026-01-02 03-04-05 ZYX.opt")}};
        QList<QPair<int, KeptChoice>> asked;
        // In a large font, as a reader may have it.
        const QFont font = QApplication::font();
        const auto restoreFont = qScopeGuard([&font] { QApplication::setFont(font); });
        QFont large = font;
        large.setPointSizeF(font.pointSizeF() * 1.5);
        QApplication::setFont(large);
        frmKeptWork list(QStringLiteral("Tarnwell was ended from outside before this work was saved, and kept it in the "
                                        "files below.\n\nOpen brings it back as work not yet saved."),
                         entries, [&](int index, KeptChoice choice) {
                             asked.append({index, choice});
                             return choice != KeptChoice::ThrowAway; // the question answered No
                         });
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Both files whole: no scroll bar, and no row wider than the list.
        const QScrollArea* files = list.findChild<QScrollArea*>(QStringLiteral("scrFiles"));
        QCOMPARE(files->verticalScrollBar()->maximum(), 0);
        QVERIFY(files->widget()->width() <= files->viewport()->width());
        const auto button = [&list](const QString& name) { return list.findChild<QPushButton*>(name); };
        for (int row = 1; row <= 2; ++row) {
            const KeptWorkEntry& e = entries.at(row - 1);
            for (const auto& [name, verb] : {std::pair{"cmdOpen", "Open"}, {"cmdLater", "Later"}, {"cmdThrowAway", "Throw away"}}) {
                QPushButton* b = button(QLatin1String(name) + QString::number(row));
                QCOMPARE(accessibleText(b, QAccessible::Name), QLatin1String(verb) + u' ' + e.title);
                QCOMPARE(accessibleText(b, QAccessible::Description), e.path);
            }
        }
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        };
        QVERIFY(button(QStringLiteral("cmdOpen1"))->hasFocus());
        // To the second file's path: Alt+T throws that file away (a question
        // the handler answers No), Enter there opens it.
        while (QApplication::focusWidget() != list.findChild<QWidget*>(QStringLiteral("txtPath2"))
               && !list.findChild<QWidget*>(QStringLiteral("fraFile2"))->isAncestorOf(QApplication::focusWidget()))
            key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtPath2"));
        key(Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(asked, (QList<QPair<int, KeptChoice>>{{1, KeptChoice::ThrowAway}}));
        key(Qt::Key_Return);
        QCOMPARE(asked.last(), qMakePair(1, KeptChoice::Open));
        // The first file's row has the focus again; Enter on the focused
        // button presses it, not the default Open.
        QVERIFY(button(QStringLiteral("cmdOpen1"))->hasFocus());
        key(Qt::Key_Tab);
        QVERIFY(button(QStringLiteral("cmdLater1"))->hasFocus());
        key(Qt::Key_Return);
        QCOMPARE(asked.last(), qMakePair(0, KeptChoice::Later));
        QVERIFY(!list.isVisible());
    }

    void showMessageOnceRemembersPerIdentifier()
    {
        test::ScriptedDialogs dialogs;
        // First time: a beep and the message.
        ShowMessageOnce(QStringLiteral("Invalid data format.\r\nCheck the ticker, please."), QStringLiteral("INVDATA"));
        QCOMPARE(dialogs.beeps, 1);
        QCOMPARE(dialogs.switchableMessages.size(), 1);
        QCOMPARE(dialogs.switchableMessages.first().id, QStringLiteral("INVDATA"));
        QCOMPARE(dialogs.switchableMessages.first().text,
                 QStringLiteral("Invalid data format.\r\nCheck the ticker, please."));

        // The user clears the box: from now on only the beep.
        dialogs.switchableAnswers.push_back(false);
        ShowMessageOnce(QStringLiteral("again"), QStringLiteral("INVDATA"));
        QCOMPARE(stored(QStringLiteral("INVDATA")), QVariant(0));
        ShowMessageOnce(QStringLiteral("silenced"), QStringLiteral("INVDATA"));
        QCOMPARE(dialogs.beeps, 3);
        QCOMPARE(dialogs.switchableMessages.size(), 2);

        // Other messages are not affected.
        ShowMessageOnce(QStringLiteral("other"), QStringLiteral("INETFAIL"));
        QCOMPARE(dialogs.switchableMessages.size(), 3);
        QCOMPARE(dialogs.switchableMessages.last().id, QStringLiteral("INETFAIL"));

        // Setting the value to 1 again brings the message back.
        appSettings().SaveSetting(kSettings, QStringLiteral("ShowErrorMesssageINVDATA"), 1);
        ShowMessageOnce(QStringLiteral("back"), QStringLiteral("INVDATA"));
        QCOMPARE(dialogs.switchableMessages.size(), 4);
        QCOMPARE(dialogs.switchableMessages.last().text, QStringLiteral("back"));
        QCOMPARE(dialogs.beeps, 5);
    }
};

TW_QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
