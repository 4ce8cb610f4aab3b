#include "app/frmKeptWork.h"

#include "platform/SelectableText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

frmKeptWork::frmKeptWork(const QString& text, const QList<KeptWorkEntry>& entries, KeptWorkHandler handle,
                         QWidget* owner)
    : QDialog(owner), m_handle(std::move(handle))
{
    setObjectName(QStringLiteral("frmKeptWork"));
    setWindowTitle(appTitle());
    auto* layout = new QVBoxLayout(this);
    txtText = new platform::SelectableText(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setText(text);
    layout->addWidget(txtText);

    auto* scroll = scrFiles = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrFiles"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* files = new QWidget(scroll);
    auto* list = new QVBoxLayout(files);
    list->setContentsMargins(0, 0, 0, 0);
    const auto named = [](QWidget* w, const QString& name, int number) {
        w->setObjectName(name + QString::number(number));
        return w;
    };
    for (int i = 0; i < entries.size(); ++i) {
        const int number = i + 1;
        auto* frame = named(new QFrame(files), QStringLiteral("fraFile"), number);
        static_cast<QFrame*>(frame)->setFrameShape(QFrame::StyledPanel);
        auto* rowLayout = new QVBoxLayout(frame);
        auto* title = static_cast<QLabel*>(named(new QLabel(entries.at(i).title, frame), QStringLiteral("lblTitle"), number));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        rowLayout->addWidget(title);
        auto* path = static_cast<platform::SelectableText*>(
            named(new platform::SelectableText(frame), QStringLiteral("txtPath"), number));
        path->setText(entries.at(i).path);
        rowLayout->addWidget(path);
        auto* buttons = new QHBoxLayout;
        Row row;
        row.open = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Open"), frame), QStringLiteral("cmdOpen"), number));
        row.later = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Later"), frame), QStringLiteral("cmdLater"), number));
        row.throwAway = static_cast<QPushButton*>(
            named(new QPushButton(QStringLiteral("&Throw away"), frame), QStringLiteral("cmdThrowAway"), number));
        row.state = static_cast<QLabel*>(named(new QLabel(frame), QStringLiteral("lblState"), number));
        for (QPushButton* b : {row.open, row.later, row.throwAway}) {
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        buttons->addSpacing(12);
        buttons->addWidget(row.state, 1);
        rowLayout->addLayout(buttons);
        list->addWidget(frame);
        connect(row.open, &QPushButton::clicked, this, [this, i] { choose(i, KeptChoice::Open); });
        connect(row.later, &QPushButton::clicked, this, [this, i] { choose(i, KeptChoice::Later); });
        connect(row.throwAway, &QPushButton::clicked, this, [this, i] { choose(i, KeptChoice::ThrowAway); });
        m_rows.push_back(row);
    }
    list->addStretch(1);
    scroll->setWidget(files);
    layout->addWidget(scroll, 1);
    if (!m_rows.empty())
        m_rows.front().open->setFocus();
    fitToScreen();
}

void frmKeptWork::choose(int index, KeptChoice choice)
{
    Row& row = m_rows.at(static_cast<size_t>(index));
    if (row.settled || !m_handle(index, choice))
        return;
    row.settled = true;
    for (QPushButton* b : {row.open, row.later, row.throwAway})
        b->setEnabled(false);
    row.state->setText(choice == KeptChoice::Open        ? QStringLiteral("Opened.")
                       : choice == KeptChoice::ThrowAway ? QStringLiteral("Thrown away.")
                                                         : QStringLiteral("Named again at the next start."));
    const auto open = std::find_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.settled; });
    if (open == m_rows.end())
        accept();
    else
        open->open->setFocus();
}

void frmKeptWork::fitToScreen()
{
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    const QRect room = screen->availableGeometry();
    // A reading width, no wider than the screen; as high as the files need,
    // the list scrolling only where the screen is too low for it.
    const int width = std::min(620, room.width() - 40);
    const QMargins margins = layout()->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const int text = txtText->heightForWidth(inner) + margins.top() + margins.bottom() + layout()->spacing();
    const int files = scrFiles->widget()->heightForWidth(inner);
    const int room_for_files = std::max(room.height() - 80 - text, 120);
    scrFiles->setMinimumHeight(std::min(files, room_for_files));
    resize(width, text + std::min(files, room_for_files));
}

} // namespace tw
