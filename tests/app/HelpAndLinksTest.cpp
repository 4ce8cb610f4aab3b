/*
 * Tests that OpenURL passes an address that has a scheme to the installed dialogs and drops any
 * other silently, that ShowHelpTopic turns a topic into a local file URL inside helpFolder(), and
 * that the help window's contents and index come from the shipped pages. Each test installs a
 * test::ScriptedDialogs, which records the URLs opened and the messages shown instead of showing
 * them, and the assertions read those lists. The help tests need the built help folder on disk.
 */
#include "app/Dialogs.h"
#include "app/HelpContents.h"
#include "app/HelpFile.h"
#include "app/Tools.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tw;

namespace {

TEST(OpenURL, HandsTheAddressToTheDesktop)
{
    test::ScriptedDialogs dialogs;
    OpenURL(QStringLiteral("http://www.myrtova.example/tarnwell"));
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    EXPECT_EQ(dialogs.openedUrls.front(), QUrl(QStringLiteral("http://www.myrtova.example/tarnwell")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(OpenURL, AddressesWithoutSchemeAreDroppedSilently)
{
    test::ScriptedDialogs dialogs;
    // The empty text, blanks and a bare host name all lack a scheme, so none of them reaches
    // openedUrls.
    for (const char* bad : {"", "   ", "no scheme here", "www.myrtova.example/tarnwell"})
        OpenURL(QString::fromLatin1(bad));
    EXPECT_TRUE(dialogs.openedUrls.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(OpenURL, ABrowserThatRefusesIsNotReported)
{
    // The fallback dialogs open nothing; OpenURL must stay quiet about it.
    Dialogs* previous = setDialogs(nullptr);
    EXPECT_NO_THROW(OpenURL(QStringLiteral("http://www.myrtova.example/")));
    // Restores the earlier dialogs so that later tests do not run on the fallback ones; the EXPECT
    // above does not return on failure, so this line always runs.
    setDialogs(previous);
}

// The help pages are built into the "help" folder beside the executables.
TEST(Help, ShippedPagesOpenAsFileUrls)
{
    test::ScriptedDialogs dialogs;
    for (const char* topic : {HelpTopic::Contents, HelpTopic::FormattedText, HelpTopic::ChartWindow}) {
        // Cleared on each pass so that the size check counts only this topic's URL.
        dialogs.openedUrls.clear();
        ASSERT_TRUE(ShowHelpTopic(QString::fromLatin1(topic), HelpCommand::Contents)) << topic;
        ASSERT_EQ(dialogs.openedUrls.size(), 1);
        const QUrl url = dialogs.openedUrls.front();
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(url.fragment().isEmpty());
        const QFileInfo file(url.toLocalFile());
        EXPECT_TRUE(file.isFile()) << qPrintable(file.filePath());
        EXPECT_EQ(file.fileName(), QString::fromLatin1(topic));
        // The page lies directly in helpFolder(), not in a folder below it.
        EXPECT_EQ(file.absolutePath(), QFileInfo(helpFolder()).absoluteFilePath());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(Help, IndexOpensTheIndexOfTheContentsPage)
{
    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(ShowHelpTopic(QString::fromLatin1(HelpTopic::Contents), HelpCommand::Index));
    ASSERT_EQ(dialogs.openedUrls.size(), 1);
    // HelpCommand::Index opens the contents page at its "index" anchor.
    EXPECT_EQ(dialogs.openedUrls.front().fragment(), QStringLiteral("index"));
    // The page really has that anchor.
    QFile page(dialogs.openedUrls.front().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("id=\"index\""));
}

TEST(Help, MissingPageIsToldToTheUser)
{
    test::ScriptedDialogs dialogs;
    // Names with a folder part, whether they climb out of the help folder or repeat it, are
    // refused as missing, just like an empty name or an unknown page.
    for (const char* topic : {"nosuchpage.htm", "../t01.htm", "", "help/t01.htm"}) {
        dialogs.messages.clear();
        EXPECT_FALSE(ShowHelpTopic(QString::fromLatin1(topic), HelpCommand::Contents)) << topic;
        ASSERT_EQ(dialogs.messages.size(), 1) << topic;
        EXPECT_TRUE(dialogs.messages.front().text.contains(QStringLiteral("cannot be found"))) << topic;
        // Only the OK button is offered, so the message asks nothing of the user.
        EXPECT_EQ(dialogs.messages.front().style & Msg::ButtonsMask, int(Msg::OkOnly));
    }
    EXPECT_TRUE(dialogs.openedUrls.isEmpty());
    // helpTopicUrl gives an empty URL for a missing page, which is how ShowHelpTopic can refuse it
    // before anything is opened.
    EXPECT_TRUE(helpTopicUrl(QStringLiteral("nosuchpage.htm"), HelpCommand::Contents).isEmpty());
}

TEST(Help, BrowserThatOpensNothingIsToldToTheUser)
{
    class NoBrowser : public test::ScriptedDialogs {
    public:
        bool openUrl(const QUrl& url) override
        {
            openedUrls.append(url);
            // The URL is recorded but the open is reported as failed, so ShowHelpTopic returns
            // false and tells the user.
            return false;
        }
    } dialogs;
    EXPECT_FALSE(ShowHelpTopic(QString::fromLatin1(HelpTopic::ChartWindow), HelpCommand::DisplayTopic));
    EXPECT_EQ(dialogs.openedUrls.size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message names the page that could not be shown.
    EXPECT_TRUE(dialogs.messages.front().text.contains(QStringLiteral("t06.htm")));
}

// The help window's contents and index come from the shipped pages: every
// entry leads to a page that exists and, where it names a section (every
// section of the contents does), to an anchor that page has.
TEST(HelpContents, BooksSectionsAndIndexLeadToRealPlaces)
{
    const QString folder = helpFolder();
    const QList<HelpEntry> books = helpContents(folder);
    ASSERT_EQ(books.size(), 3);
    EXPECT_EQ(QFileInfo(books[0].url.toLocalFile()).fileName(), QLatin1String(HelpTopic::Contents));
    EXPECT_EQ(books[0].title, QStringLiteral("Tarnwell Help"));
    EXPECT_EQ(books[1].title, QStringLiteral("Formatted strategy descriptions"));
    EXPECT_EQ(books[2].title, QStringLiteral("The 2-D chart window"));
    ASSERT_FALSE(books[0].children.isEmpty());
    EXPECT_EQ(books[0].children.first().title, QStringLiteral("1. Getting started"));
    EXPECT_EQ(books[0].children.first().url.fragment(), QStringLiteral("start"));

    const QList<HelpEntry> index = helpIndex(folder);
    // The index must be sorted case-insensitively, ignoring one leading dot: ".Foo" sorts as
    // "Foo", between "Bar" and "Goo".
    ASSERT_GT(index.size(), 20);
    for (qsizetype i = 1; i < index.size(); ++i) {
        const auto key = [](const QString& t) { return t.startsWith(QLatin1Char('.')) ? t.mid(1) : t; };
        EXPECT_LE(QString::compare(key(index[i - 1].title), key(index[i].title), Qt::CaseInsensitive), 0);
    }
    // Collects the index, each book and each book's sections, so that the loop below can check
    // every link once.
    QList<HelpEntry> all = index;
    for (const HelpEntry& b : books) {
        all.append(b);
        all.append(b.children);
        // A section of the contents opens at its heading, not at the page's top.
        for (const HelpEntry& section : b.children)
            EXPECT_FALSE(section.url.fragment().isEmpty()) << section.title.toStdString();
    }
    for (const HelpEntry& e : all) {
        QFile page(e.url.toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << e.title.toStdString();
        if (!e.url.fragment().isEmpty()) {
            const QString html = QString::fromUtf8(page.readAll());
            // A fragment counts only when the page has an element with that id.
            EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(e.url.fragment())))
                << e.title.toStdString() << " #" << e.url.fragment().toStdString();
        }
    }
    // Typing part of a keyword keeps the keywords that contain it.
    const QList<HelpEntry> delta = filteredIndex(index, QStringLiteral("  GAMMA "));
    // The filter trims blanks and ignores case, so "  GAMMA " keeps exactly the one keyword that
    // contains "gamma".
    ASSERT_EQ(delta.size(), 1);
    EXPECT_EQ(delta.first().title, QStringLiteral("Delta, gamma, theta"));
    EXPECT_EQ(QFileInfo(delta.first().url.toLocalFile()).fileName(), QStringLiteral("t06.htm"));
    EXPECT_EQ(delta.first().url.fragment(), QStringLiteral("y"));
    // An empty filter keeps every entry.
    EXPECT_EQ(filteredIndex(index, QString()).size(), index.size());
    // No pages: nothing, and no failure.
    EXPECT_TRUE(helpContents(QStringLiteral("/nonexistent")).isEmpty());
    // A missing folder gives empty lists rather than an error.
    EXPECT_TRUE(helpIndex(QStringLiteral("/nonexistent")).isEmpty());
}

} // namespace
