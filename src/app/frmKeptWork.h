#pragma once
// The start's list of work kept when the system ended the program: a text,
// then for each kept file what it holds, its path (plain, to be read and
// copied) and three choices: Open (carried out at once, no file dialog),
// Later (named again at the next start) and Throw away (after a question,
// which the handler asks). A file's choice, once carried out, settles it; the
// window closes when every file is settled, and closing it sooner leaves the
// rest for later.
//
// By keyboard: Enter presses the button that has the focus, elsewhere in a
// file's row that file's Open. The access keys (Alt+O, Alt+L, Alt+T) act on
// the file whose row has the focus: only that row's buttons carry them, so a
// key opens a file rather than only moving the focus between rows. A screen
// reader hears each button with its file ("Open Changed strategies, kept on
// ...") and the file's path as its description.

#include "app/Dialogs.h"

#include <QDialog>
#include <array>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tw {

namespace platform {
class SelectableText;
}

class frmKeptWork : public QDialog {
    Q_OBJECT
public:
    frmKeptWork(const QString& text, const QList<KeptWorkEntry>& entries, KeptWorkHandler handle,
                QWidget* owner = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QFrame* frame = nullptr;
        std::array<QPushButton*, 3> buttons{}; // Open, Later, Throw away (KeptChoice)
        QLabel* state = nullptr;
        bool settled = false;
        QPushButton* open() const { return buttons[0]; }
    };
    void choose(int index, KeptChoice choice);
    // The row the keys act on: its buttons carry the access keys, its Open is
    // the default.
    void setCurrentRow(size_t index);
    void fitToScreen();

    platform::SelectableText* txtText = nullptr;
    QScrollArea* scrFiles = nullptr;
    std::vector<Row> m_rows;
    size_t m_current = 0;
    KeptWorkHandler m_handle;
};

} // namespace tw
