/*
 * Builds the program's message box from a style value. iconOf and buttonsOf read the style's
 * masked fields to pick the icon and the buttons. The constructor lays these out beside the
 * message and records each button with its Msg result in m_choices. A click looks the pressed
 * button up in that list to set the answer, then closes the box. fitToText sizes the message to
 * the screen the box appears on, so the box's size is fixed before it is shown.
 */
#include "app/MessageDialog.h"

#include "app/Dialogs.h"
#include "platform/Accessible.h"
#include "platform/SelectableText.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace tw {

namespace {

// SP_CustomBase stands for no icon here: the constructor hides the icon label for it, and any
// style without one of the four icon values gets it.
QStyle::StandardPixmap iconOf(int style)
{
    switch (style & Msg::IconMask) {
    case Msg::Critical:
        return QStyle::SP_MessageBoxCritical;
    case Msg::Question:
        return QStyle::SP_MessageBoxQuestion;
    case Msg::Exclamation:
        return QStyle::SP_MessageBoxWarning;
    case Msg::Information:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_CustomBase;
    }
}

struct ButtonOf {
    QDialogButtonBox::StandardButton button;
    int result;
};

// The buttons in the order they are added, each with the answer it gives; the style's default
// field counts in this order. Any other buttons value gives a single OK.
std::vector<ButtonOf> buttonsOf(int style)
{
    switch (style & Msg::ButtonsMask) {
    case Msg::OkCancel:
        return {{QDialogButtonBox::Ok, Msg::Ok}, {QDialogButtonBox::Cancel, Msg::Cancel}};
    case Msg::AbortRetryIgnore:
        return {{QDialogButtonBox::Abort, Msg::Abort}, {QDialogButtonBox::Retry, Msg::Retry},
                {QDialogButtonBox::Ignore, Msg::Ignore}};
    case Msg::YesNoCancel:
        return {{QDialogButtonBox::Yes, Msg::Yes}, {QDialogButtonBox::No, Msg::No},
                {QDialogButtonBox::Cancel, Msg::Cancel}};
    case Msg::YesNo:
        return {{QDialogButtonBox::Yes, Msg::Yes}, {QDialogButtonBox::No, Msg::No}};
    case Msg::RetryCancel:
        return {{QDialogButtonBox::Retry, Msg::Retry}, {QDialogButtonBox::Cancel, Msg::Cancel}};
    default:
        return {{QDialogButtonBox::Ok, Msg::Ok}};
    }
}

} // namespace

// m_answer starts as the closed box's answer, so a box shut without a button press, which fires no
// clicked, reports that value.
MessageDialog::MessageDialog(const QString& text, int style, const QString& title, QWidget* owner)
    : QDialog(owner), m_answer(closedBoxAnswer(style))
{
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(title.isEmpty() ? appTitle() : title);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(this->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) * 2);

    lblIcon = new QLabel(this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    if (const QStyle::StandardPixmap icon = iconOf(style); icon != QStyle::SP_CustomBase) {
        const int size = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        lblIcon->setPixmap(this->style()->standardIcon(icon, nullptr, this).pixmap(size, size));
    } else {
        lblIcon->hide();
    }
    grid->addWidget(lblIcon, 0, 0, Qt::AlignTop);

    txtMessage = new platform::SelectableText(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    grid->addWidget(txtMessage, 0, 1);

    buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    for (const ButtonOf& b : buttonsOf(style))
        m_choices.push_back({buttons->addButton(b.button), b.result});
    grid->addWidget(buttons, 1, 0, 1, 2);
    // Every button ends the box with accept(); only m_answer tells which one was pressed.
    connect(buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton* clicked) {
        for (const Choice& c : m_choices) {
            if (c.button == clicked)
                m_answer = c.result;
        }
        accept();
    });
    // The shifted default field is an index into m_choices, and an index past the buttons falls
    // back to the first one: a YesNo style asking for the third button gets Yes.
    const size_t defaultIndex = static_cast<size_t>((style & Msg::DefaultMask) >> 8);
    QPushButton* initial = m_choices.at(defaultIndex < m_choices.size() ? defaultIndex : 0).button;
    initial->setDefault(true);
    initial->setFocus();
    fitToText();
    // A screen reader announces it with its message as it appears.
    platform::makeAccessibleAlert(this, txtMessage->text());
}

QString MessageDialog::text() const
{
    return txtMessage->text();
}

void MessageDialog::fitToText()
{
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    const QRect room = screen->availableGeometry();
    // As wide as the longest line wants, no wider than a reading width, and
    // the text's whole height; only a text taller than the screen scrolls.
    txtMessage->setPreferredMaximumWidth(std::min(std::max(room.width() / 2, 420), room.width() - 160));
    // With a screen 1920 wide the bound is min(max(960, 420), 1760) = 960 pixels; with one 600
    // wide it is min(420, 440) = 420. The hint is the width the text asks for within that bound,
    // and the height is taken for that width.
    const int width = txtMessage->sizeHint().width();
    const int height = txtMessage->heightForWidth(width);
    // Three quarters of the usable height, 810 on a screen 1080 high; the text is clipped to that
    // and gets a scroll bar only when it is taller.
    const int tallest = room.height() * 3 / 4;
    txtMessage->setFixedWidth(width);
    txtMessage->setFixedHeight(std::min(height, tallest));
    if (height > tallest)
        txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The dialog takes exactly its layout's size and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tw
