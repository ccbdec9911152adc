/*
 * Tests the helpers that touch the user's system: removal of files and folders, writing of text
 * files, the clipboard and a suggestion list. The file cases build a small tree in a TempDir, run
 * one operation and look at what is left on disk. Refusals are also checked by the messages that a
 * ScopedLogCapture collects.
 */
#include "LogRecorder.h"
#include "TempDir.h"

#include "Utils/QT/BasePresenters/AutocompletedTextPresenter.h"
#include "Utils/QT/BasePresenters/BaseEnvironment.h"
#include "Utils/QT/BasePresenters/Clipboard.h"
#include "Utils/QT/BasePresenters/FileExporter.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Strings = std::vector<std::string>;
using ZovTest::TempDir;

namespace
{
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// exists() follows links and is false for a dangling one, so isSymLink() is needed to notice a
// link whose target is gone.
bool Exists(const std::string& path)
{
    const QFileInfo info(Q(path));
    return info.exists() || info.isSymLink();
}

// Runs the call with the working directory in the folder, so a relative path would reach its files.
template<class Call> auto InFolder(const TempDir& folder, Call call)
{
    // The working directory belongs to the whole process, so it is put back before returning. The
    // call must return a value and must not throw, or the directory would stay changed.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(Q(folder.Path()));
    auto result = call();
    QDir::setCurrent(previous);
    return result;
}
} // namespace

TEST(BaseEnvironment, RemoversRefuseEmptyAndRelativePaths)
{
    TempDir folder;
    folder.WriteFile("keep/file.txt", "data");
    folder.WriteFile("top.txt", "data");
    ZOV::BaseEnvironment environment;
    ZovTest::ScopedLogCapture capture;
    for (const char* path : {"", ".", "./", "keep", "keep/file.txt", "top.txt", "../"})
    {
        EXPECT_FALSE(InFolder(folder, [&] { return environment.removeDir(path); })) << path;
        EXPECT_FALSE(InFolder(folder, [&] { return environment.removeFile(path); })) << path;
    }
    EXPECT_TRUE(Exists(folder / "keep/file.txt"));
    EXPECT_TRUE(Exists(folder / "top.txt"));
    // Seven paths, each given to both removers, make 14 messages.
    EXPECT_EQ(capture.Messages(), Strings(14, "IsAbsolutePath(path): "));
    // Clears the first 14 messages. "/" is absolute and passes that check, so a separate one for
    // the root has to refuse it.
    ZovTest::LogRecorder::Instance().Clear();
    EXPECT_FALSE(environment.removeDir("/"));
    EXPECT_EQ(capture.Messages(), Strings({"!QDir(path).isRoot(): "}));
}

TEST(BaseEnvironment, RemoversReportWhatIsLeft)
{
    TempDir folder;
    folder.WriteFile("tree/a/b.txt", "b");
    folder.WriteFile("tree/c.txt", "c");
    folder.WriteFile("outside/precious.txt", "p");
    folder.WriteFile("file.txt", "f");
    // One link lies inside the tree and one beside it, both pointing at "outside". A removal that
    // followed either would delete precious.txt.
    ASSERT_EQ(symlink((folder / "outside").c_str(), (folder / "tree/link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "outside").c_str(), (folder / "dirlink").c_str()), 0);
    ZOV::BaseEnvironment environment;

    // The call is stored and not run until its turn in the loop. gone is the path that must have
    // vanished afterwards, relative to the folder, or empty if nothing should.
    struct Case
    {
        const char* what;
        std::function<bool()> call;
        bool result;
        std::string gone;
    };
    // The result tells whether the path is absent afterwards, so removing something missing
    // succeeds. The rows share one folder and depend on their order: "tree" must still exist when
    // removeFile refuses it, and goes only in the last row.
    const std::vector<Case> cases = {
        {"a missing folder", [&] { return environment.removeDir(Q(folder / "missing")); }, true, ""},
        {"a file in a missing folder", [&] { return environment.removeFile(Q(folder / "missing/x.txt")); },
         true, ""},
        {"a missing file", [&] { return environment.removeFile(Q(folder / "none.txt")); }, true, ""},
        {"a folder is no file", [&] { return environment.removeFile(Q(folder / "tree")); }, false, ""},
        {"a file", [&] { return environment.removeFile(Q(folder / "file.txt")); }, true, "file.txt"},
        {"a link to a folder, as a folder", [&] { return environment.removeDir(Q(folder / "dirlink")); },
         true, "dirlink"},
        {"a folder holding a link", [&] { return environment.removeDir(Q(folder / "tree")); }, true, "tree"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.call(), c.result) << c.what;
        if (!c.gone.empty())
        {
            EXPECT_FALSE(Exists(folder / c.gone)) << c.what;
        }
        // Links are removed as links: what they point at stays.
        EXPECT_EQ(ZovTest::ReadFile(folder / "outside/precious.txt"), "p") << c.what;
    }
    EXPECT_TRUE(Exists(folder / "outside"));
}

TEST(BaseEnvironment, ValuesAndPixelRatio)
{
    // The subclass is there to set the protected home directory, which must come back as a file
    // URL.
    struct Environment : ZOV::BaseEnvironment
    {
        Environment() { m_home_directory = "/home/user"; }
    } environment;
    EXPECT_EQ(environment.getDevicePixelRatio(nullptr), 1.0);
    EXPECT_EQ(environment.homeDirectoryUrl(), QUrl("file:///home/user"));
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("environment", &environment);
    // A null from QML must give the same ratio of 1 as nullptr does from C++.
    QQmlExpression ratio(engine.rootContext(), nullptr, "environment.getDevicePixelRatio(null)");
    EXPECT_EQ(ratio.evaluate().toDouble(), 1.0);
    EXPECT_FALSE(ratio.hasError()) << ratio.error().toString().toStdString();
}

TEST(FileExporter, WritesUtf8ThroughATemporaryFile)
{
    TempDir folder;
    FileExporter exporter;
    const std::string path = folder / "out.txt";
    EXPECT_TRUE(exporter.writeTextFile(Q(path), QString::fromUtf8("first line\nzwei \xC3\xBC \xE2\x82\xAC")));
    EXPECT_EQ(ZovTest::ReadFile(path), "first line\nzwei \xC3\xBC \xE2\x82\xAC");
    // The second text is shorter, so any remainder of the first would show.
    EXPECT_TRUE(exporter.writeTextFile(Q(path), "short"));
    EXPECT_EQ(ZovTest::ReadFile(path), "short");
    // Hidden files are listed too, so a temporary file left behind would be found.
    EXPECT_EQ(QDir(Q(folder.Path())).entryList(QDir::Files | QDir::Hidden), QStringList{"out.txt"});

    // Failures are reported, and the old file stays whole.
    ZovTest::ScopedLogCapture capture;
    EXPECT_FALSE(exporter.writeTextFile("", "x"));
    EXPECT_EQ(capture.Messages(), Strings({"!fileName.isEmpty(): "}));
    // The missing parent folder is not created; the write fails.
    EXPECT_FALSE(exporter.writeTextFile(Q(folder / "missing/out.txt"), "x"));
    folder.MakeDir("locked");
    const std::string locked = folder.WriteFile("locked/old.txt", "old");
    // Mode 0500 allows reading and entering the folder but no new entries, so no temporary file
    // can be created beside the old one.
    ASSERT_EQ(chmod((folder / "locked").c_str(), 0500), 0);
    if (access((folder / "locked").c_str(), W_OK) != 0) // root writes anyway
    {
        EXPECT_FALSE(exporter.writeTextFile(Q(locked), "new"));
        EXPECT_EQ(ZovTest::ReadFile(locked), "old");
    }
    // Gives the write permission back so that the folder's content can be deleted again.
    chmod((folder / "locked").c_str(), 0700);
}

TEST(Clipboard, TextRoundTrip)
{
    Clipboard clipboard;
    QSignalSpy changed(&clipboard, &Clipboard::textChanged);
    clipboard.setText("copied");
    EXPECT_EQ(clipboard.text(), "copied");
    // By this point setText has sent no textChanged; the test itself runs no event loop.
    EXPECT_EQ(changed.count(), 0);
}

TEST(AutocompletedTextPresenter, HideAndSelect)
{
    // Show sets the protected members directly and emits nothing, so the one visibility signal
    // counted later comes from hideSuggestions alone.
    struct Presenter : ZOV::AutocompletedTextPresenter
    {
        void Show()
        {
            m_suggestions.SetSuggestions({"alpha", "alpine"});
            m_suggestions_visible = true;
        }
    } presenter;
    // In Fatal mode the tester aborts the run as soon as the model breaks the item model rules,
    // for instance while the suggestions are replaced.
    QAbstractItemModelTester tester(presenter.suggestions(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy visible(&presenter, &ZOV::AutocompletedTextPresenter::suggestionsVisibleChanged);
    QSignalSpy selected(&presenter, &ZOV::AutocompletedTextPresenter::suggestionSelected);
    // Hiding what is already hidden sends no signal.
    presenter.hideSuggestions();
    EXPECT_EQ(visible.count(), 0);
    presenter.Show();
    presenter.selectSuggestion("alpine");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toString(), "alpine");
    // Selecting only passes the text on: the list stays visible and keeps both rows.
    EXPECT_TRUE(presenter.suggestionsVisible());
    EXPECT_EQ(presenter.suggestions()->rowCount(), 2);
    presenter.hideSuggestions();
    ASSERT_EQ(visible.count(), 1);
    EXPECT_FALSE(visible[0][0].toBool());
    // Hiding changes the flag but keeps the rows.
    EXPECT_EQ(presenter.suggestions()->data(presenter.suggestions()->index(1), Qt::DisplayRole).toString(),
              "alpine");
}
