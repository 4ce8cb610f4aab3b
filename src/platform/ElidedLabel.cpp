/*
 * Draws a label's text cut at its end with an ellipsis when the whole text is wider than its
 * contents area, and then gives the whole text as a tooltip unless the label has a tooltip of its
 * own.
 */
#include "platform/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace tw::platform {

bool ElidedLabel::elided() const
{
    // Text 120 pixels wide in a 100-pixel contents area counts as elided.
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect r = contentsRect();
    style()->drawItemText(&painter, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // Returning true keeps QLabel from handling the tooltip event itself.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && elided()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text().trimmed(), this);
        return true;
    }
    return QLabel::event(event);
}

} // namespace tw::platform
