/*
 * Keeps the one Dialogs pointer the program installs, plus a stop flag. It also supplies the
 * fallback used when nothing is installed or questions are stopped: it prints each question to
 * standard error and answers as a closed box or a cancelled file dialog. The base class's optional
 * methods answer as a user who cancels or presses OK.
 */
#include "app/Dialogs.h"

#include <cstdio>

namespace tw {

int closedBoxAnswer(int style)
{
    // Only the button bits count. YesNo with the Question icon is 4 | 32 = 36, which masks to 4
    // and gives No; OkCancel, YesNoCancel and RetryCancel give Cancel.
    switch (style & Msg::ButtonsMask) {
    case Msg::OkOnly:
        return Msg::Ok;
    case Msg::AbortRetryIgnore:
        return Msg::Ignore;
    case Msg::YesNo:
        return Msg::No;
    default:
        return Msg::Cancel;
    }
}

Dialogs::~Dialogs() = default;

FileDialogAnswer Dialogs::getOpenFileName(const FileDialogRequest& request)
{
    FileDialogAnswer answer;
    // The answer keeps result Cancelled and no files, but echoes the request's filter and
    // read-only state as if the user left them untouched.
    answer.selectedFilter = request.selectedFilter;
    answer.readOnly = request.readOnly;
    return answer;
}

FileDialogAnswer Dialogs::getSaveFileName(const FileDialogRequest& request)
{
    // The base open answer is called by qualified name, so a subclass that overrides
    // getOpenFileName does not change this answer.
    return Dialogs::getOpenFileName(request);
}

bool Dialogs::showHelp(const QUrl& page)
{
    return openUrl(page);
}

void Dialogs::beep() {}

bool Dialogs::switchableMessage(const QString&, const QString&)
{
    return true;
}

void Dialogs::keptWork(const QString&, const QList<KeptWorkEntry>&, const KeptWorkHandler&) {}

namespace {

class FallbackDialogs final : public Dialogs {
public:
    int messageBox(const QString& text, int style, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        return closedBoxAnswer(style);
    }
    QString errorForm(const QString& report, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(report));
        return {};
    }
    // Returning false here makes the base showHelp fail as well.
    bool openUrl(const QUrl&) override { return false; }
    FileDialogAnswer getOpenFileName(const FileDialogRequest& request) override
    {
        std::fprintf(stderr, "[%s] open file dialog cancelled (no dialogs installed)\n", qPrintable(request.title));
        return Dialogs::getOpenFileName(request);
    }
    FileDialogAnswer getSaveFileName(const FileDialogRequest& request) override
    {
        std::fprintf(stderr, "[%s] save file dialog cancelled (no dialogs installed)\n", qPrintable(request.title));
        return Dialogs::getSaveFileName(request);
    }
    bool switchableMessage(const QString& text, const QString& id) override
    {
        std::fprintf(stderr, "[Information %s] %s\n", qPrintable(id), qPrintable(text));
        return true;
    }
    void keptWork(const QString& text, const QList<KeptWorkEntry>& entries, const KeptWorkHandler&) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(appTitle()), qPrintable(text));
        for (const KeptWorkEntry& entry : entries)
            std::fprintf(stderr, "  %s: %s\n", qPrintable(entry.title), qPrintable(entry.path));
    }
};

FallbackDialogs& fallback()
{
    // The fallback is built on first use, and every caller gets this same object.
    static FallbackDialogs instance;
    return instance;
}

Dialogs* g_installed = nullptr;
bool g_stopped = false;

} // namespace

Dialogs& dialogs()
{
    // Stopping only hides the installed dialogs without uninstalling them, so clearing the flag
    // brings them back.
    return g_installed != nullptr && !g_stopped ? *g_installed : fallback();
}

void setQuestionsStopped(bool stopped)
{
    g_stopped = stopped;
}

Dialogs* setDialogs(Dialogs* d)
{
    Dialogs* previous = g_installed;
    g_installed = d;
    return previous;
}

QString appTitle()
{
    return QStringLiteral("Tarnwell");
}

} // namespace tw
