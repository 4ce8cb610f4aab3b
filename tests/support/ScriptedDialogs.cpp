/*
 * Stands in for the program's dialogs during a test. The constructor installs it through
 * setDialogs and keeps the dialogs it replaced, which the destructor puts back. Each override
 * appends the question to a public list, then takes the front of its own answer queue, and falls
 * back to a closed box's answer when the queue is empty.
 */
#include "support/ScriptedDialogs.h"

namespace tw::test {

ScriptedDialogs::ScriptedDialogs() : m_previous(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(m_previous);
}

int ScriptedDialogs::messageBox(const QString& text, int style, const QString& title)
{
    messages.append({text, style, title});
    // onMessage runs before an answer is taken, so it may still queue the answer to this very box.
    if (onMessage)
        onMessage();
    if (!messageAnswers.empty()) {
        const int a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    // With no scripted answer, the box is answered as if the user had closed it.
    return closedBoxAnswer(style);
}

QString ScriptedDialogs::errorForm(const QString& report, const QString&)
{
    errorReports.append(report);
    if (!errorAnswers.empty()) {
        const QString a = errorAnswers.front();
        errorAnswers.pop_front();
        return a;
    }
    return QStringLiteral("ABORT");
}

bool ScriptedDialogs::openUrl(const QUrl& url)
{
    openedUrls.append(url);
    return openUrlAnswer;
}

FileDialogAnswer ScriptedDialogs::getOpenFileName(const FileDialogRequest& request)
{
    return answerFile(false, request);
}

FileDialogAnswer ScriptedDialogs::getSaveFileName(const FileDialogRequest& request)
{
    return answerFile(true, request);
}

void ScriptedDialogs::beep()
{
    ++beeps;
}

bool ScriptedDialogs::switchableMessage(const QString& text, const QString& id)
{
    switchableMessages.append({text, id});
    // An empty queue answers true: the box stays checked.
    if (switchableAnswers.empty())
        return true;
    const bool keep = switchableAnswers.front();
    switchableAnswers.pop_front();
    return keep;
}

void ScriptedDialogs::keptWork(const QString&, const QList<KeptWorkEntry>& entries, const KeptWorkHandler& handle)
{
    keptWorkLists.append(entries);
    // Every queued choice is handed to this one call's handler, in order, and each result goes to
    // keptWorkDone.
    while (!keptWorkChoices.empty()) {
        const KeptChoiceMade made = keptWorkChoices.front();
        keptWorkChoices.pop_front();
        keptWorkDone.append(handle(made.index, made.choice));
    }
}

FileDialogAnswer ScriptedDialogs::chosen(const QStringList& files, int selectedFilter)
{
    FileDialogAnswer a;
    a.result = FileDialogAnswer::Chosen;
    a.files = files;
    a.selectedFilter = selectedFilter;
    return a;
}

FileDialogAnswer ScriptedDialogs::answerFile(bool save, const FileDialogRequest& request)
{
    fileQuestions.append({save, request});
    if (fileAnswers.empty())
        return Dialogs::getOpenFileName(request); // a cancelled dialog
    FileDialogAnswer a = fileAnswers.front();
    fileAnswers.pop_front();
    // A negative filter, as chosen() gives by default, takes the request's filter and read-only
    // state. For example, chosen({"a.stg"}) answering a request with filter 2 answers filter 2.
    if (a.result == FileDialogAnswer::Chosen && a.selectedFilter < 0) {
        a.selectedFilter = request.selectedFilter;
        a.readOnly = request.readOnly;
    }
    return a;
}

} // namespace tw::test
