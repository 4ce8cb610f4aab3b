/*
 * Builds the information window: a framed grid with the icon and the bold message, then a fixed
 * hint and the check box, and OK beneath. The caller gives the message and the identifier; setID
 * loads the box from the stored setting, and each click writes the box back for that identifier.
 * OK only accepts, and showEvent puts the focus on OK each time the window appears.
 */
#include "app/frmMessageBox.h"

#include "app/Tools.h"
#include "platform/Accessible.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tw {

frmMessageBox::frmMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMessageBox"));
    setWindowTitle(QStringLiteral("Information"));
    setModal(true);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Picture1 = new QLabel(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Picture1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblMessage = new QLabel(Frame1);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    // Plain text, so any markup in a message is shown as typed.
    lblMessage->setTextFormat(Qt::PlainText);
    QFont bold = lblMessage->font();
    bold.setBold(true);
    lblMessage->setFont(bold);
    Label1 = new QLabel(QStringLiteral("Please check our website for software updates if the problem persists"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    chkDontShow = new QCheckBox(QStringLiteral("show this message in the future"), Frame1);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));
    // Checked until setID loads the identifier's own setting.
    chkDontShow->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* inner = new QGridLayout(Frame1);
    inner->addWidget(Picture1, 0, 0, Qt::AlignTop);
    inner->addWidget(lblMessage, 0, 1);
    inner->addWidget(Label1, 1, 0, 1, 2);
    inner->addWidget(chkDontShow, 2, 0, 1, 2);
    inner->setColumnStretch(1, 1);
    inner->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Wired to clicked, not toggled: setChecked in setID emits no click, so loading a setting
    // never writes it back.
    connect(chkDontShow, &QCheckBox::clicked, this, [this] { chkDontShow_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // setMessage later gives the text as the accessible description.
    platform::makeAccessibleAlert(this, QString());
}

void frmMessageBox::setMessage(const QString& text)
{
    lblMessage->setText(text);
    setAccessibleDescription(text);
}

void frmMessageBox::setID(const QString& id)
{
    m_id = id;
    chkDontShow->setChecked(messageShownInFuture(id));
}

void frmMessageBox::chkDontShow_Click()
{
    setMessageShownInFuture(m_id, chkDontShow->isChecked());
}

void frmMessageBox::cmdOK_Click()
{
    accept();
}

void frmMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base class, so OK has the focus on every showing, whatever held it before.
    cmdOK->setFocus();
}

} // namespace tw
