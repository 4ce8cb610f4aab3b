/*
 * Gives SelectableText controls and flagged windows accessible interfaces of this program's own,
 * through a factory installed once per process. makeAccessibleAlert marks a window with a dynamic
 * property, sets its description and installs a filter that raises an Alert event whenever the
 * window is shown. useOwnInterface then drops any interface Qt already made with another role, so
 * the next query goes to the factory. The factory answers a SelectableText with LabelInterface, a
 * flagged window with an alert-message interface, and leaves every other object to Qt.
 */
#include "platform/Accessible.h"

#include "platform/SelectableText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

namespace tw::platform {

namespace {

// The dynamic property ownInterface reads to tell that a window is an alert; makeAccessibleAlert
// sets it before the interface is asked for.
const char* const kAlertProperty = "tw_accessibleAlert";

// A SelectableText as a selectable label: its text is its name, and the text
// interface reads, selects and finds it as in a text control.
class LabelInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LabelInterface(SelectableText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    // The text interface is this object itself; every other interface type comes from the widget
    // base.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        // The plain text stands in as the name only while no accessible name has been set; any
        // other text kind comes from the base.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return edit()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = true;
        s.multiLine = true;
        return s;
    }
    // A label has no parts (the viewport and the scroll bars are the text
    // control's workings, never shown).
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Only selection 0 exists: any other index, or no selection at all, gives 0 and 0.
    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor c = edit()->textCursor();
        *start = index == 0 && c.hasSelection() ? c.selectionStart() : 0;
        *end = index == 0 && c.hasSelection() ? c.selectionEnd() : 0;
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Putting the cursor back at its own position, through a cursor with no anchor, collapses the
    // selection.
    void removeSelection(int index) override
    {
        if (index == 0)
            setCursorPosition(cursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        // The anchor goes at the clamped start and the position at the clamped end, so an end
        // before the start gives a backward selection over the same characters.
        QTextCursor c = cursorAt(start);
        c.setPosition(bounded(end), QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override { edit()->setTextCursor(cursorAt(position)); }
    QString text(int start, int end) const override
    {
        const QString all = edit()->toPlainText();
        const int from = bounded(start);
        // A negative end means to the text's end, and an end before the start gives nothing: start
        // 5, end 2 of ten characters reads from 5 to 5, an empty text.
        const int to = end < 0 ? characterCount() : std::max(from, bounded(end));
        return all.mid(from, to - from);
    }
    int characterCount() const override { return static_cast<int>(edit()->toPlainText().size()); }
    QRect characterRect(int offset) const override
    {
        QRect r = edit()->cursorRect(cursorAt(offset));
        const QString all = edit()->toPlainText();
        // An offset inside the text takes that character's width; outside it the cursor rectangle
        // keeps its own width. The result is in screen coordinates.
        if (offset >= 0 && offset < all.size())
            r.setWidth(edit()->fontMetrics().horizontalAdvance(all.at(offset)));
        return {edit()->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        // A point outside the viewport lies on no character and gives -1.
        return edit()->viewport()->rect().contains(local) ? edit()->cursorForPosition(local).position() : -1;
    }
    void scrollToSubstring(int start, int) override
    {
        const QRect r = edit()->cursorRect(cursorAt(start));
        // Scrolls only when the start's line lies above or below the viewport, adding its top so
        // the line comes to the top: a top of 300 in a 200-pixel viewport moves the bar down 300.
        if (r.top() < 0 || r.bottom() > edit()->viewport()->height())
            edit()->verticalScrollBar()->setValue(edit()->verticalScrollBar()->value() + r.top());
    }
    // One run without attributes covering the whole text.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QTextEdit* edit() const { return static_cast<QTextEdit*>(widget()); }
    // Positions from assistive technology are kept within 0 and the character count before they
    // reach a cursor.
    int bounded(int position) const { return std::clamp(position, 0, characterCount()); }
    QTextCursor cursorAt(int position) const
    {
        QTextCursor c(edit()->document());
        c.setPosition(bounded(position));
        return c;
    }
};

// Tells assistive technology that the window it watches, shown, is an alert,
// as a message box of Qt's does.
class AlertAnnouncer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returns false so the Show event still reaches the window.
        if (event->type() == QEvent::Show) {
            QAccessibleEvent alert(watched, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
        return false;
    }
};

// Returning null leaves the object to Qt's own interfaces.
QAccessibleInterface* ownInterface(const QString&, QObject* object)
{
    if (auto* text = qobject_cast<SelectableText*>(object))
        return new LabelInterface(text);
    if (object->isWidgetType() && object->property(kAlertProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}

// Our interfaces come before Qt's. Qt may have made one for the object while
// it was being constructed (its class, and so our answer, not known yet):
// that one is dropped, so the next question gets ours.
void useOwnInterface(QObject* object, QAccessible::Role role)
{
    // The static's initialiser installs the factory once, however many controls call this.
    static const bool installed = [] {
        QAccessible::installFactory(ownInterface);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object);
    // An interface already of the wanted role is kept; any other is deleted by its id.
    if (made != nullptr && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void makeAccessibleAlert(QWidget* window, const QString& message)
{
    // The property is set before useOwnInterface, since the factory reads it when the new
    // interface is made.
    window->setProperty(kAlertProperty, true);
    window->setAccessibleDescription(message);
    // The announcer has the window as its parent and goes with it.
    window->installEventFilter(new AlertAnnouncer(window));
    useOwnInterface(window, QAccessible::AlertMessage);
}

void makeAccessibleLabel(SelectableText* text)
{
    useOwnInterface(text, QAccessible::StaticText);
}

} // namespace tw::platform
