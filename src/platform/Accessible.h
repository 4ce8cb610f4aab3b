#pragma once
// What assistive technology (a screen reader, through AT-SPI) is told of our
// own windows and controls where Qt's own account of them falls short.

class QString;
class QWidget;

namespace tw::platform {

class SelectableText;

// Makes `window` a message box to assistive technology, as Qt makes its own:
// an alert (the role of a message box) whose description is `message`, and
// which announces itself as an alert each time it is shown, so that a screen
// reader speaks the message the moment it appears. Its name stays its title.
// Called from the window's constructor.
void makeAccessibleAlert(QWidget* window, const QString& message);

// Gives `text` the accessible interface of a label (what a selectable label
// has): named with its text unless it has a name of its own, read-only,
// selectable, and read through the text interface as a text control is. A
// screen reader then reads it as the message it is, and speaks it with the
// window it lies in. Called from the control's constructor.
void makeAccessibleLabel(SelectableText* text);

} // namespace tw::platform
