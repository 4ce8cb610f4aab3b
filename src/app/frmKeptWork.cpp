/*
 * Builds the window that lists kept work. The constructor lays out the text and, in a scroll area,
 * one framed row per entry with its title, its path and the three choice buttons, then makes the
 * first row current and sizes the window to the screen. When the focus enters a row's path or
 * buttons, eventFilter sees it and makes that row current; setCurrentRow gives that row's buttons
 * the access keys and makes its Open the default. A click goes to choose, which asks the handler
 * first; once the handler agrees, the row is settled and the focus moves on, and the dialog is
 * accepted when no row is left open.
 */
#include "app/frmKeptWork.h"

#include "platform/SelectableText.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

// A row's buttons, in the order of KeptChoice: their object names and their
// captions with the access key.
struct ChoiceButton {
    const char* name;
    const char16_t* caption;
};
constexpr ChoiceButton kButtons[] = {{"cmdOpen", u"&Open"}, {"cmdLater", u"&Later"}, {"cmdThrowAway", u"&Throw away"}};
// Button c reports KeptChoice(c), so the table's order must match the enum at both ends.
static_assert(static_cast<int>(KeptChoice::Open) == 0 && static_cast<int>(KeptChoice::ThrowAway) == 2);

// Removes every '&', giving the plain words for captions without a key and for the names a screen
// reader speaks.
QString withoutAccessKey(const char16_t* caption)
{
    return QString::fromUtf16(caption).remove(u'&');
}

} // namespace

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

    // Widget-resizable with no horizontal bar, so the list only scrolls up and down and
    // fitToScreen alone decides its width.
    auto* scroll = scrFiles = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrFiles"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* files = new QWidget(scroll);
    auto* list = new QVBoxLayout(files);
    list->setContentsMargins(0, 0, 0, 0);
    // Row i gets the suffix i + 1 in its object names, so the first entry's controls are fraFile1,
    // lblTitle1, txtPath1, cmdOpen1 and so on.
    for (int i = 0; i < entries.size(); ++i) {
        const QString number = QString::number(i + 1);
        const KeptWorkEntry& entry = entries.at(i);
        Row row;
        row.frame = new QFrame(files);
        row.frame->setObjectName(QStringLiteral("fraFile") + number);
        row.frame->setFrameShape(QFrame::StyledPanel);
        row.frame->setAccessibleName(entry.title);
        auto* rowLayout = new QVBoxLayout(row.frame);
        auto* title = new QLabel(entry.title, row.frame);
        title->setObjectName(QStringLiteral("lblTitle") + number);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        rowLayout->addWidget(title);
        auto* path = new platform::SelectableText(row.frame);
        path->setObjectName(QStringLiteral("txtPath") + number);
        path->setText(entry.path);
        path->setAccessibleDescription(entry.title);
        // The filter lets focus entering the path make this row current, as the buttons do.
        path->installEventFilter(this);
        rowLayout->addWidget(path);
        auto* buttons = new QHBoxLayout;
        for (size_t c = 0; c < row.buttons.size(); ++c) {
            auto* b = row.buttons[c] = new QPushButton(row.frame);
            b->setObjectName(QLatin1String(kButtons[c].name) + number);
            // A reader names the file with the button, and gives its path.
            b->setAccessibleName(QStringLiteral("%1 %2").arg(withoutAccessKey(kButtons[c].caption), entry.title));
            b->setAccessibleDescription(entry.path);
            b->setAutoDefault(true); // Enter presses the button that has the focus
            b->installEventFilter(this);
            buttons->addWidget(b);
            // i and c are captured by value, so each button reports its own row and choice: the
            // second row's Later calls choose(1, KeptChoice::Later).
            connect(b, &QPushButton::clicked, this, [this, i, c] { choose(i, static_cast<KeptChoice>(c)); });
        }
        row.state = new QLabel(row.frame);
        row.state->setObjectName(QStringLiteral("lblState") + number);
        buttons->addSpacing(12);
        buttons->addWidget(row.state, 1);
        rowLayout->addLayout(buttons);
        list->addWidget(row.frame);
        m_rows.push_back(row);
    }
    list->addStretch(1);
    scroll->setWidget(files);
    layout->addWidget(scroll, 1);
    // With no entries there is no row to make current, and setCurrentRow would index an empty
    // vector.
    if (!m_rows.empty()) {
        setCurrentRow(0);
        m_rows.front().open()->setFocus();
    }
    fitToScreen();
}

bool frmKeptWork::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the control takes the focus, so that a button taking it is
    // the default while it has it.
    if (event->type() == QEvent::FocusIn) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            // Rows already current are skipped, so moving the focus within a row does not rewrite
            // every caption.
            if (r != m_current && m_rows[r].frame->isAncestorOf(static_cast<QWidget*>(watched)))
                setCurrentRow(r);
        }
    }
    // The focus event still goes on to the base class's filter.
    return QDialog::eventFilter(watched, event);
}

// Only the current row's captions keep their '&', so Alt+O finds a single Open. The other rows
// show the same words without a key. index must be below m_rows.size(), because it is used
// unchecked below.
void frmKeptWork::setCurrentRow(size_t index)
{
    m_current = index;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        for (size_t c = 0; c < m_rows[r].buttons.size(); ++c) {
            const char16_t* caption = kButtons[c].caption;
            m_rows[r].buttons[c]->setText(r == index ? QString::fromUtf16(caption) : withoutAccessKey(caption));
        }
    }
    // A dialog has one default push button at a time, so Enter pressed outside a focused button
    // opens this row's file.
    m_rows[index].open()->setDefault(true);
}

void frmKeptWork::choose(int index, KeptChoice choice)
{
    Row& row = m_rows.at(static_cast<size_t>(index));
    // A settled row ignores later clicks. If the handler returns false, the row stays open for
    // another choice.
    if (row.settled || !m_handle(index, choice))
        return;
    row.settled = true;
    for (QPushButton* b : row.buttons)
        b->setEnabled(false);
    row.state->setText(choice == KeptChoice::Open        ? QStringLiteral("Opened.")
                       : choice == KeptChoice::ThrowAway ? QStringLiteral("Thrown away.")
                                                         : QStringLiteral("Named again at the next start."));
    // The focus goes to the first unsettled row from the top, not to the next row below; once no
    // row is unsettled, the dialog is accepted.
    const auto open = std::find_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.settled; });
    if (open == m_rows.end())
        accept();
    else
        open->open()->setFocus();
}

void frmKeptWork::fitToScreen()
{
    ensurePolished(); // measured in the fonts it is shown in
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    const QRect room = screen->availableGeometry();
    const QMargins margins = layout()->contentsMargins();
    QWidget* files = scrFiles->widget();
    // A reading width, wider where a row needs more (large fonts), no wider
    // than the screen; as high as the files need, the list scrolling only
    // where the screen is too low for it (its scroll bar then takes room of
    // the rows).
    const int needed = files->minimumSizeHint().width() + margins.left() + margins.right();
    // E.g. rows needing 500 pixels on a 1920-pixel screen give max(620, 500) = 620; on a 600-pixel
    // screen min(620, 560) = 560.
    const int width = std::min(std::max(620, needed), room.width() - 40);
    const int inner = width - margins.left() - margins.right();
    const int text = txtText->heightForWidth(inner) + margins.top() + margins.bottom() + layout()->spacing();
    // The list gets the screen's height less 80 and the text, never under 120: room 1000 and text
    // 200 allow up to 720.
    const int roomForFiles = std::max(room.height() - 80 - text, 120);
    const int filesHeight = std::min(files->heightForWidth(inner), roomForFiles);
    // Set as a minimum, so the layout cannot squeeze the list below the height just worked out.
    scrFiles->setMinimumHeight(filesHeight);
    resize(width, text + filesHeight);
}

} // namespace tw
