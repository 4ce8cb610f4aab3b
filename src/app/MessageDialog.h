#pragma once
// The program's message box: an icon, the message, and the buttons of a
// message-box style (Msg::). The message is plain text shown whole: every
// line wraps where the box is too narrow for it (a long path inside its
// names where it must), nothing is cut, and any of it can be selected and
// copied as it is. To assistive technology it is an alert, as a message box
// of Qt's is: a screen reader speaks the message as the box appears.

#include <QDialog>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace tw {

namespace platform {
class SelectableText;
}

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    // `style`: buttons, icon and default button as Msg:: values.
    MessageDialog(const QString& text, int style, const QString& title, QWidget* owner = nullptr);

    // The answer (Msg::Result): the button pressed, or for a box closed
    // without one the answer of its escape button.
    int answer() const { return m_answer; }
    // The message as shown.
    QString text() const;

private:
    struct Choice {
        QPushButton* button;
        int result;
    };
    void fitToText();

    QLabel* lblIcon = nullptr;
    platform::SelectableText* txtMessage = nullptr;
    QDialogButtonBox* buttons = nullptr;
    std::vector<Choice> m_choices;
    int m_answer = 0;
};

} // namespace tw
