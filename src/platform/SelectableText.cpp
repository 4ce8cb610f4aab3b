/*
 * A read-only, frameless QTextEdit that behaves as a wrapping label whose height follows its
 * width. The constructor sets plain text, word-or-anywhere wrapping, no document margin and a
 * height-for-width size policy. sizeHint measures the unwrapped text on a cloned document, caps it
 * at m_maximumWidth, and takes its height from heightForWidth. setText, setPreferredMaximumWidth
 * and resizeEvent call updateGeometry so the layout asks for these hints again.
 */
#include "platform/SelectableText.h"

#include "platform/Accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QFontMetrics>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tw::platform {

SelectableText::SelectableText(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The window's own background: it reads as a label, not a box to type in.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // With no document margin, the only padding heightForWidth and sizeHint add is
    // contentsMargins.
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts never call heightForWidth, and wrapped lines would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    makeAccessibleLabel(this);
}

void SelectableText::setText(const QString& text)
{
    setPlainText(text);
    updateGeometry();
    if (accessibleName().isEmpty()) { // named with its text
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void SelectableText::setPreferredMaximumWidth(int width)
{
    m_maximumWidth = width;
    updateGeometry();
}

int SelectableText::heightForWidth(int width) const
{
    const QMargins frame = contentsMargins();
    // A clone is measured so the widget's own document keeps its layout width; a width of 1 keeps
    // zero or negative widths laid out.
    std::unique_ptr<QTextDocument> laid(document()->clone());
    laid->setTextWidth(std::max(1, width - frame.left() - frame.right()));
    const int text = static_cast<int>(std::ceil(laid->size().height()));
    // An empty text still gets one line's height.
    return std::max(text, fontMetrics().height()) + frame.top() + frame.bottom();
}

QSize SelectableText::sizeHint() const
{
    const QMargins frame = contentsMargins();
    std::unique_ptr<QTextDocument> natural(document()->clone());
    natural->setTextWidth(-1); // every line on one
    const int widest = static_cast<int>(std::ceil(natural->idealWidth())) + frame.left() + frame.right();
    // For example, a longest line of 800 pixels with the default cap of 560 gives width 560, and
    // the height is whatever wrapping at 560 needs.
    const int width = std::min(widest, m_maximumWidth);
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    // Its height follows its width (heightForWidth): at least a line.
    const QMargins frame = contentsMargins();
    // Twenty average characters wide, or less when the whole text is narrower.
    return {std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 20),
            fontMetrics().height() + frame.top() + frame.bottom()};
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Another width, another height: the layout gives it the room.
    if (heightForWidth(width()) != height())
        updateGeometry();
}

QMimeData* SelectableText::createMimeDataFromSelection() const
{
    QString text = textCursor().selection().toPlainText();
    // Only one trailing line end is dropped; line ends inside the selection stay.
    if (text.endsWith(u'\n'))
        text.chop(1);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace tw::platform
