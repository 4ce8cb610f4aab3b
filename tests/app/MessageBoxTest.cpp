// The switchable message box: the window itself (its check box stores the
// choice at every click, OK ends it, Enter confirms), the real dialogs
// showing it modally, and ShowMessageOnce remembering "show this message in
// the future" per message identifier; the plain message box, whose text
// (a long path too) is shown whole and copied as it is; and the start's list
// of kept work, whose choices go to its handler.
#include "app/CAppSettings.h"
#include "app/QtDialogs.h"
#include "app/Tools.h"
#include "app/MessageDialog.h"
#include "app/frmKeptWork.h"
#include "app/frmMessageBox.h"
#include "platform/SelectableText.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QTextBlock>
#include <QPushButton>
#include <QTimer>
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
            QTest::mouseClick(box->chkDontShow, Qt::LeftButton);
            QTest::mouseClick(box->cmdOK, Qt::LeftButton);
        });
        const bool keep = real.switchableMessage(QStringLiteral("Can't download data.\r\nCheck it."),
                                                 QStringLiteral("INVDATA"));
        QVERIFY(shown);
        QVERIFY(!keep);
        QCOMPARE(stored(QStringLiteral("INVDATA")), QVariant(0));
    }

    void aLongPathIsShownWholeAndCopiedAsItIs()
    {
        const QString path = QStringLiteral("/home/trader/Documents/the compliance team in Frankfurt am Main/"
                                            "quarterly reviews of option strategies/Unsaved strategies 2026-01-02 03-04-05.stg");
        const QString text = QStringLiteral("They were kept in\n%1\n\nOpen them.").arg(path);
        QString copied;
        int answer = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            auto* shown = box->findChild<platform::SelectableText*>(QStringLiteral("txtMessage"));
            QVERIFY(shown != nullptr);
            // The text as it is, wrapped onto more lines than it has, and
            // every line of it within the box.
            QCOMPARE(shown->text(), text);
            QVERIFY(shown->document()->documentLayout()->documentSize().height() <= shown->viewport()->height());
            QVERIFY(shown->document()->findBlockByNumber(1).layout()->lineCount() > 1);
            QVERIFY(box->frameGeometry().width() <= box->screen()->availableGeometry().width());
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
