#pragma once
// The start's list of work kept when the system ended the program: a text,
// then for each kept file what it holds, its path (plain, to be read and
// copied) and three choices: Open (carried out at once, no file dialog),
// Later (named again at the next start) and Throw away (after a question,
// which the handler asks). A file's choice, once carried out, settles it; the
// window closes when every file is settled, and closing it sooner leaves the
// rest for later.

#include "app/Dialogs.h"

#include <QDialog>
#include <vector>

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

private:
    struct Row {
        QPushButton* open = nullptr;
        QPushButton* later = nullptr;
        QPushButton* throwAway = nullptr;
        QLabel* state = nullptr;
        bool settled = false;
    };
    void choose(int index, KeptChoice choice);
    void fitToScreen();

    platform::SelectableText* txtText = nullptr;
    QScrollArea* scrFiles = nullptr;
    std::vector<Row> m_rows;
    KeptWorkHandler m_handle;
};

} // namespace tw
