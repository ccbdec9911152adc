#pragma once

// The root of the open-capture dialog. QML creates it, the host drives it through IOpenFilePresenter, and
// it owns everything else: the directory list, the thumbnail provider "ICN" and the host's transport. Two
// worker loops run beside the GUI thread: the storage loop ("HandleStorageThread", one storage pass over
// every folder every 10 ms while there is storage work, asleep until woken while there is none) and the
// file-location update loop (every 330 ms it compares the launcher's configured capture folder with the
// listed folders and posts what to add, make current and remove).
//
// While there is work, the storage loop wakes every StoragePassPeriod; its pass pumps the folders' stacks in
// rounds while they have work left, for up to StoragePassBudget, then the loop sleeps for the rest of the
// period. A pass whose last round found no work left in any stack, with no stack on the host's transport
// (remote data arrives unasked, so those stacks are polled every period), leaves the loop asleep until it
// is woken: by a request queued for any folder's storage (the stacks' request notifier), by the list
// becoming active, by a new transport, or by the presenter stopping. The wake flag is cleared under
// m_wake_mutex before each pass, so a request queued during a pass makes the next wait return at once. The
// notifier runs on the GUI thread, which may hold the critical section or the list's mutex: it takes only
// m_wake_mutex, briefly.
//
// Each round collects the stacks under the critical section and the list's mutex and pumps the local ones
// outside both, so the GUI thread never waits for their disk work; a stack that the GUI thread lets go
// meanwhile goes when the round lets go of it. A stack that reaches the host's transport is pumped, and let
// go of, under the section: the transport is replaced and released only under it.
//
// Lock order: the presenter's critical section before the directory list's mutex. The worker loops take
// the section for each pass; the GUI thread takes it in Initialize, OnFileStorageChanged,
// RefreshFilesLocations and the showCurrentDirOnly setter.

#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/IOpenFilePresenter.h"
#include "Utils/Threads/GTThread.h"
#include "Utils/Threads/SyncObject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QQmlEngine;

namespace ZOV
{
class IconImageProvider;

namespace Vigilo
{
class Config;
} // namespace Vigilo

class OpenFilePresenter : public IOpenFilePresenter, public GTThread
{
    Q_OBJECT
    Q_PROPERTY(bool showCurrentDirOnly READ showCurrentDirOnly WRITE setShowCurrentDirOnly NOTIFY
                   showCurrentDirOnlyChanged)
    Q_PROPERTY(bool canOpenFile READ canOpenFile NOTIFY canOpenFileChanged)
    Q_PROPERTY(ZOV::DirectoryListPresenter* directoryList READ directoryList CONSTANT)
    Q_PROPERTY(ZOV::IOpenFilePresenter* interface READ interface CONSTANT)

public:
    // The configuration file that names the capture folder.
    static constexpr const char* ConfigFileName = "VigiloConfig.json";
    // The id of the thumbnail provider in the engine.
    static constexpr const char* ImageProviderId = "ICN";
    // The thumbnail pixels the provider holds at most: those shown or stored most recently. The others are
    // built again when a view asks for them.
    static constexpr size_t ThumbnailBudgetBytes = size_t{64} << 20;
    // Lock wait of one configuration read: the update loop reads under the critical section, which the GUI
    // thread also takes, so it must not wait for the file lock as long as other readers do.
    static constexpr uint32_t ConfigLockTimeout = 0;
    // While there is storage work, the storage loop wakes once per period, from one wake to the next.
    static constexpr std::chrono::milliseconds StoragePassPeriod{10};
    // How long after its wake one storage pass keeps pumping while work is left; the rest of the period
    // the thread sleeps.
    static constexpr std::chrono::milliseconds StoragePassBudget{8};

    explicit OpenFilePresenter(QObject* parent = nullptr);
    ~OpenFilePresenter() override;

    // IOpenFilePresenter
    void Initialize(int files_format, const std::shared_ptr<IFileOpener>& opener, QQmlEngine* engine,
                    BaseSettings* settings, IFileErrorHandler* error_handler) override;
    void SetTransport(const TransportPtr& transport) override;
    void SetActive(bool active) override;
    void UpdateCanOpenFile() override;
    void ProcessStorageEvents() override;
    void RequestFileOpen(const QString& path) override;
    IFileList* GetFileList() override;

    // GTThread: the storage loop.
    void Run() override;
    // The storage passes run so far: what an idle loop does not add to.
    uint64_t GetStoragePassCount() const { return m_storage_pass_count; }

    // QML properties
    bool showCurrentDirOnly() const { return m_is_show_current_dir_only; }
    void setShowCurrentDirOnly(bool show_current_dir_only);
    bool canOpenFile() const;
    DirectoryListPresenter* directoryList() { return &m_directory_list; }
    IOpenFilePresenter* interface() { return this; }

    // Shows the selected capture in the desktop's file manager.
    Q_INVOKABLE void openFileFolder();
    // Starts the suite launcher from the host executable's folder.
    Q_INVOKABLE void runZovVigilo();

signals:
    void searchTextChanged(QString search_text);
    void canOpenFileChanged();
    void showCurrentDirOnlyChanged(bool show_current_dir_only);
    void fileStorageChanged(TransportPtr transport);

public slots:
    void OnFileStorageChanged(TransportPtr transport);
    // By reference: the update thread built the texts under the critical section, and the slot reads them
    // only once it holds the section too (a copy made before would read them outside it).
    void RefreshFilesLocations(const QString& current_directory_path, const QStringList& add_directories,
                               const QStringList& remove_directories);

private:
    // The body of the update thread (OpenFilePresenterLocations.cpp).
    void RunFileLocationUpdateLoop();
    // The folders may follow the configuration: local folders, restoring on, list initialised and shown,
    // no open or copy of the selected capture running.
    bool IsLocationsRestoreAllowed();
    // The engine's one thumbnail provider: the one another presenter registered there already, or ours.
    IconImageProvider* RegisterImageProvider(QQmlEngine* p_engine);
    // Sleeps for the period, or until then, or less when the presenter stops meanwhile.
    void SleepWhileRunning(std::chrono::milliseconds period);
    void SleepUntilWhileRunning(std::chrono::steady_clock::time_point until);
    // Until woken (WakeStorageLoop), or less when the presenter stops meanwhile.
    void SleepUntilWoken();
    // Any thread: the storage loop's next wait returns at once. Takes only m_wake_mutex.
    void WakeStorageLoop();
    // One pass of the storage loop: rounds over the folders' stacks while work is left, until pass_end. True
    // when the loop may sleep until woken: the last round found no work and no stack on the transport.
    bool RunStoragePass(std::chrono::steady_clock::time_point pass_end);
    // One step of every folder's stack; true while work is left. has_transport tells whether a stack on the
    // transport was pumped.
    bool RunStorageRound(bool& has_transport);

    // Wakes the loops from their sleep: both when the presenter stops, the storage loop also when its wake
    // flag is set. Declared before the directory list, whose stacks' request notifier takes them while the
    // list tears down.
    std::mutex m_wake_mutex;
    std::condition_variable m_wake;
    bool m_is_storage_wake_requested = false;
    std::atomic<uint64_t> m_storage_pass_count{0};
    QQmlEngine* m_p_qml_engine = nullptr;
    // Declared before the directory list so that it is released after it: the folders' storage stacks
    // hold the transport without owning it.
    TransportPtr m_sp_transport;
    DirectoryListPresenter m_directory_list;
    // Ours until an engine takes it.
    std::unique_ptr<IconImageProvider> m_up_own_image_provider;
    // The provider the folders use: ours once registered, or the one the engine already had.
    IconImageProvider* m_p_image_provider = nullptr;
    std::unique_ptr<Vigilo::Config> m_sp_vigilo_config;
    std::atomic<bool> m_is_running{false};
    std::atomic<bool> m_is_show_current_dir_only{false};
    std::unique_ptr<CCriticalSection> m_up_critical_section;
    std::thread m_update_thread;
};
} // namespace ZOV
