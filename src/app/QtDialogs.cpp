#include "app/QtDialogs.h"

#include "app/DesktopOpen.h"
#include "app/frmErrorMessage.h"
#include "app/frmHelp.h"
#include "app/frmKeptWork.h"
#include "app/frmMessageBox.h"
#include "app/MessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QLabel>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace tw {

namespace {
// The window a question belongs to, over which it is centred: the active
// one; between two windows (one just closed, the next not active yet) the
// main window rather than the middle of the screen.
QWidget* dialogOwner()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QLatin1String("frmStrategies"))
            return w;
    }
    return nullptr;
}

// Lets the open dialog's Open button open a path typed or pasted whole, as
// Return does. Qt's dialog enables Open for an existing file only where its
// model lists it, and the model leaves out hidden files and folders (a kept
// file lies in ~/.config/tarnwell), so such a path left the button greyed: it
// is enabled while the name box holds the path of an existing file. And a
// press on Open while the name's completions are listed opens, where the list
// would take the press only to close itself.
class TypedPathOpens : public QObject {
public:
    TypedPathOpens(QFileDialog& dialog, QLineEdit* name, QPushButton* open)
        : QObject(&dialog), m_dialog(dialog), m_name(name), m_open(open)
    {
        connect(m_name, &QLineEdit::textChanged, this, [this] { enable(); }); // after the dialog's own
        if (m_name->completer() != nullptr)
            m_name->completer()->popup()->installEventFilter(this); // before the completer's own
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_open->isEnabled()) {
            auto* list = static_cast<QWidget*>(watched);
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!list->rect().contains(list->mapFromGlobal(at)) && m_open->rect().contains(m_open->mapFromGlobal(at))) {
                list->hide();
                m_open->click();
                return true;
            }
        }
        return false;
    }

private:
    void enable()
    {
        if (!m_open->isEnabled() && !m_name->text().isEmpty()
            && QFileInfo(QDir(m_dialog.directory()).filePath(m_name->text())).isFile())
            m_open->setEnabled(true);
    }

    QFileDialog& m_dialog;
    QLineEdit* m_name;
    QPushButton* m_open;
};

} // namespace

int QtDialogs::messageBox(const QString& text, int style, const QString& title)
{
    MessageDialog box(text, style, title, dialogOwner());
    // Above the splash window, which start-up keeps on top while it works.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return box.answer();
}

void QtDialogs::keptWork(const QString& text, const QList<KeptWorkEntry>& entries, const KeptWorkHandler& handle)
{
    frmKeptWork list(text, entries, handle, dialogOwner());
    list.setWindowFlag(Qt::WindowStaysOnTopHint);
    list.exec();
}

QString QtDialogs::errorForm(const QString& report, const QString& supportMail)
{
    frmErrorMessage form(dialogOwner());
    form.setWindowFlag(Qt::WindowStaysOnTopHint);
    form.setErrorMessage(report);
    form.setSupportMail(supportMail);
    form.exec();
    return form.Tag();
}

bool QtDialogs::openUrl(const QUrl& url)
{
    // Qt's own call reports success as soon as the opener has started, even
    // when it then finds no program for the file; the opener's exit status
    // tells.
    const QString opener = desktopOpener();
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    return runDesktopOpener(opener, url);
}

bool QtDialogs::showHelp(const QUrl& page)
{
    return frmHelp::display(page) != nullptr;
}

FileDialogAnswer QtDialogs::getOpenFileName(const FileDialogRequest& request)
{
    return runFileDialog(false, request);
}

FileDialogAnswer QtDialogs::getSaveFileName(const FileDialogRequest& request)
{
    return runFileDialog(true, request);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

bool QtDialogs::switchableMessage(const QString& text, const QString& id)
{
    frmMessageBox box(dialogOwner());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setID(id);
    box.setMessage(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.exec();
    return box.chkDontShow->isChecked();
}

FileDialogAnswer QtDialogs::runFileDialog(bool save, const FileDialogRequest& request)
{
    QWidget* owner = nullptr;
    if (request.owner != -1)
        owner = QWidget::find(static_cast<WId>(request.owner));
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(!request.title.isEmpty() ? request.title
                                                   : (save ? QStringLiteral("Save As") : QStringLiteral("Open")));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.multiSelect && !save)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (request.fileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // Names are matched without regard to letter case ("DEFAULT.STG" is a
    // strategies file).
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!request.nameFilters.isEmpty()) {
        dialog.setNameFilters(request.nameFilters);
        const int index = request.selectedFilter >= 0 && request.selectedFilter < request.nameFilters.size()
                              ? request.selectedFilter
                              : 0;
        dialog.selectNameFilter(request.nameFilters.at(index));
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (!request.initialFile.isEmpty())
        dialog.selectFile(request.initialFile);
    if (!save) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (name != nullptr && buttons != nullptr && buttons->button(QDialogButtonBox::Open) != nullptr)
            new TypedPathOpens(dialog, name, buttons->button(QDialogButtonBox::Open));
    }

    FileDialogAnswer answer;
    answer.readOnly = request.readOnly;
    answer.selectedFilter = request.selectedFilter;
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return answer;
    answer.result = FileDialogAnswer::Chosen;
    for (const QString& f : files)
        answer.files.append(QFileInfo(f).absoluteFilePath());
    // With the patterns hidden the dialog may report the description alone.
    const QString chosenFilter = dialog.selectedNameFilter();
    for (int i = 0; i < request.nameFilters.size(); ++i) {
        const QString& f = request.nameFilters.at(i);
        if (f == chosenFilter || f.left(f.lastIndexOf(QLatin1String(" ("))).simplified() == chosenFilter) {
            answer.selectedFilter = i;
            break;
        }
    }
    return answer;
}

} // namespace tw
