// A folder's file list at scale: committing a whole listing of new captures at once, and one keystroke of
// the filter text or one choice of the API filter over every capture, with the host's AcceptFile trivial.

#include "BenchFile.h"
#include "DialogHost.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZovBench::BenchFile;

// Every third capture, from index 0 on, is DirectX 12: 3334 of 10000, the other 6666 being DirectX
// 11. The device names cycle through 17 values, so many captures share one.
CaptureFilesStorage::FileStats Stats(size_t i)
{
    CaptureFilesStorage::FileStats stats;
    stats.api = i % 3 == 0 ? "DirectX 12" : "DirectX 11";
    stats.device = "Bench PC " + std::to_string(i % 17);
    stats.gpu = "Adapter A/Adapter B";
    stats.width = 1920;
    stats.height = 1080;
    return stats;
}

// One folder presenter with its file list, the host's objects, and captures waiting to be committed.
class Folder
{
public:
    // Leaves the captures pending: a benchmark calls CommitPendingFiles itself, inside or outside
    // its timed part. The file list is initialized and made active before the first capture is
    // handed in.
    explicit Folder(size_t count)
        : m_settings(QDir::tempPath() + "/zov-lists-bench"), m_directory(nullptr, QDir::tempPath(), false)
    {
        m_directory.GetFileList().Initialize(m_opener, &m_provider, &m_errors, &m_settings);
        m_directory.GetFileList().SetActive(true);
        m_files.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            // Times repeat, so that the stable sort has ties to keep.
            m_files.push_back(std::make_unique<BenchFile>("capture_" + std::to_string(i) + ".zov_frame",
                                                          static_cast<int64_t>(i % 997)));
            // The deleter posts the deletion instead of destroying the presenter at once, so a
            // released capture lives on until the deferred deletions are delivered, here by
            // FlushDeletions.
            auto sp_file = std::shared_ptr<ZOV::FilePresenter>(
                new ZOV::FilePresenter(m_files.back().get(), QDir::tempPath().toStdString(),
                                       &m_directory.GetFileList()),
                [](ZOV::FilePresenter* p_file) { p_file->deleteLater(); });
            // The metadata is set before the capture is handed in, so it is complete when the
            // commit and the filters get to it.
            sp_file->OnStatsLoaded(Stats(i));
            m_directory.GetFileList().AddPendingFile(sp_file);
        }
    }
    // Releases the captures while the objects the file list was given still exist, as members are
    // destroyed only after this body.
    ~Folder() { m_directory.GetFileList().ClearFiles(); }

    ZOV::FileListPresenter& Files() { return m_directory.GetFileList(); }

private:
    ZovTest::TestSettings m_settings;
    std::shared_ptr<ZovTest::RecordingFileOpener> m_opener = std::make_shared<ZovTest::RecordingFileOpener>();
    ZovTest::RecordingErrorHandler m_errors;
    ZOV::IconImageProvider m_provider;
    std::vector<std::unique_ptr<BenchFile>> m_files;
    // Declared last so that it is destroyed first: it holds the file list, which was given
    // pointers to the settings, the error handler and the provider above.
    ZOV::DirectoryPresenter m_directory;
};

// Destroys the objects handed to deleteLater. No event loop runs between benchmarks, so without
// this call they would pile up and weigh on later measurements.
void FlushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CommitPendingCaptures(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto folder = std::make_unique<Folder>(count);
        state.ResumeTiming();
        // The only timed step; building the folder, checking it and taking it down all happen with
        // the timer paused.
        folder->Files().CommitPendingFiles(true);
        state.PauseTiming();
        if (folder->Files().origCount() != static_cast<int>(count))
            state.SkipWithError("not every capture was committed");
        // The folder goes first, because releasing its captures is what posts their deletions.
        // Flushing before that would leave them all alive into the next iteration.
        folder.reset();
        FlushDeletions();
        state.ResumeTiming();
    }
}
// The count is fixed because the library would choose it from the timed part alone, while each
// iteration also builds 5000 captures with the timer paused.
BENCHMARK(BM_CommitPendingCaptures)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FilterKeystroke(benchmark::State& state)
{
    Folder folder(static_cast<size_t>(state.range(0)));
    // Committed before the loop, so the keystrokes work on a full list and the commit is not
    // timed.
    folder.Files().CommitPendingFiles(true);
    // Typing one more character, then taking it back: every keystroke refilters and sorts every capture.
    const QString texts[] = {"capture_1", "capture_12"};
    // Alternating the texts makes each call a real change. Of the 10000 names, 1111 contain
    // "capture_1" and 111 contain "capture_12".
    size_t keystroke = 0;
    for (auto _ : state)
        folder.Files().SetFilterText(texts[keystroke++ % 2]);
    folder.Files().SetFilterText(QString());
    FlushDeletions();
}
BENCHMARK(BM_FilterKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ApiFilterChoice(benchmark::State& state)
{
    Folder folder(static_cast<size_t>(state.range(0)));
    folder.Files().CommitPendingFiles(true);
    // Each choice differs from the one before: first the API that 3334 of the 10000 captures
    // carry, then a null string.
    const QString apis[] = {"DirectX 12", QString()};
    size_t choice = 0;
    for (auto _ : state)
        folder.Files().SetApiFilter(apis[choice++ % 2]);
    FlushDeletions();
}
BENCHMARK(BM_ApiFilterChoice)->Arg(10000)->Unit(benchmark::kMillisecond);
// The keystroke as QML makes it: through the directory list, which hands the text to every folder.
void BM_DirectoryListFilterKeystroke(benchmark::State& state)
{
    const auto folders = static_cast<size_t>(state.range(0));
    // The total stays near 10000 however many folders share it: 10 folders get 1000 captures each.
    // The division drops the remainder, so 3 folders would hold 9999 in all.
    const size_t per_folder = 10000 / folders;
    ZovTest::TestSettings settings(QDir::tempPath() + "/zov-lists-bench");
    auto opener = std::make_shared<ZovTest::RecordingFileOpener>();
    ZovTest::RecordingErrorHandler errors;
    ZOV::IconImageProvider provider;
    std::vector<std::unique_ptr<BenchFile>> files;
    {
        // The inner block ends the list's life before that of the captures, provider, error
        // handler and settings declared outside it. The flush after the block then destroys the
        // released presenters while their captures still exist.
        ZOV::DirectoryListPresenter list;
        list.Initialize(opener, &provider, &errors, &settings);
        list.SetActive(true);
        for (size_t f = 0; f < folders; ++f)
        {
            // Folders without a storage stack (files format 0): their captures are handed in directly.
            const QString path = QDir::tempPath() + "/zov-lists-bench-folder-" + QString::number(f);
            ZOV::FileListPresenter& file_list = list.AddDirectory(path, false)->GetFileList();
            for (size_t i = 0; i < per_folder; ++i)
            {
                files.push_back(std::make_unique<BenchFile>("capture_" + std::to_string(i) + ".zov_frame",
                                                            static_cast<int64_t>(i % 997)));
                auto sp_file = std::shared_ptr<ZOV::FilePresenter>(
                    new ZOV::FilePresenter(files.back().get(), path.toStdString(), &file_list),
                    [](ZOV::FilePresenter* p_file) { p_file->deleteLater(); });
                sp_file->OnStatsLoaded(Stats(i));
                file_list.AddPendingFile(sp_file);
            }
            // Each folder is committed on its own before the loop, so only the filter text is
            // timed.
            file_list.CommitPendingFiles(true);
        }
        const QString texts[] = {"capture_1", "capture_12"};
        size_t keystroke = 0;
        for (auto _ : state)
            list.setFilterText(texts[keystroke++ % 2]);
        // Reports how many captures the list really held, to be read beside the time.
        state.counters["captures"] = static_cast<double>(list.origFilesCount());
    }
    FlushDeletions();
}
// The argument is the number of folders here, not of captures as in the benchmarks above.
BENCHMARK(BM_DirectoryListFilterKeystroke)->Arg(10)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Set before the application is built, since that is when Qt picks its platform plugin. The
    // final 0 keeps a value already present in the environment, so a caller can still choose
    // another platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
