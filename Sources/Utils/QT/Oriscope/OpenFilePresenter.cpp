#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageStack.h"
#include "Utils/Utils/OsUtils.h"
#include "Vigilo/Modules/VigiloConfig/VigiloConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

#include <string>

namespace ZOV
{
namespace
{
// The desktop has no "select this file" verb: the file manager opens the capture's folder.
void ShowFileInFolder(const std::string& path)
{
    const std::string folder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    OS_UTILS::RunProgram("xdg-open", {folder}, false);
}

void StartLauncher()
{
    static const std::string s_launcher = OS_UTILS::GetExecutableDirectory() + "ZovVigilo";
    OS_UTILS::RunProgram(s_launcher, {}, true);
}
} // namespace

OpenFilePresenter::OpenFilePresenter(QObject* parent)
    : IOpenFilePresenter(parent), GTThread("HandleStorageThread"),
      m_up_own_image_provider(std::make_unique<IconImageProvider>(QQmlImageProviderBase::Image)),
      m_sp_vigilo_config(std::make_unique<Vigilo::Config>(ConfigFileName)),
      m_up_critical_section(std::make_unique<CCriticalSection>(1000))
{
    m_up_own_image_provider->SetBudget(ThumbnailBudgetBytes);
    m_directory_list.SetStorageWakeNotifier([this] { WakeStorageLoop(); });
    qRegisterMetaType<TransportPtr>("ZOV::IOpenFilePresenter::TransportPtr");
    QObject::connect(this, SIGNAL(fileStorageChanged(TransportPtr)), this,
                     SLOT(OnFileStorageChanged(TransportPtr)), Qt::AutoConnection);
    m_is_running = true;
    // QML makes the presenter as the base of its element wrapper, whose constructor runs after this one:
    // the storage thread must not dispatch through the virtual table.
    StartOwnRun(*this);
}

OpenFilePresenter::~OpenFilePresenter()
{
    {
        std::lock_guard<std::mutex> wake_lock(m_wake_mutex);
        m_is_running = false;
    }
    m_wake.notify_all();
    Wait();
    if (m_update_thread.joinable())
        m_update_thread.join();
    m_up_critical_section.reset();
    m_sp_vigilo_config.reset();
    // The directory list goes before the transport (member order), taking the storage stacks with it.
}

IconImageProvider* OpenFilePresenter::RegisterImageProvider(QQmlEngine* p_engine)
{
    // The engine frees a provider that another one replaces under the same id, so every presenter of an
    // engine shares the first one registered there.
    if (auto* p_registered = dynamic_cast<IconImageProvider*>(p_engine->imageProvider(ImageProviderId)))
        return p_registered;
    IconImageProvider* p_provider = m_up_own_image_provider.release();
    p_provider->Register(p_engine, ImageProviderId);
    return p_provider;
}

void OpenFilePresenter::Initialize(int files_format, const std::shared_ptr<IFileOpener>& opener,
                                   QQmlEngine* engine, BaseSettings* settings,
                                   IFileErrorHandler* error_handler)
{
    CScopedLock lock(*m_up_critical_section);
    m_p_qml_engine = engine != nullptr ? engine : qmlEngine(this);
    if (m_p_qml_engine != nullptr && m_up_own_image_provider)
        m_p_image_provider = RegisterImageProvider(m_p_qml_engine);
    if (m_p_image_provider == nullptr)
        m_p_image_provider = m_up_own_image_provider.get();
    m_directory_list.Initialize(opener, m_p_image_provider, error_handler, settings);
    m_directory_list.InitStorage(files_format, nullptr, m_is_show_current_dir_only);
    emit fileStorageChanged(TransportPtr());
}

void OpenFilePresenter::SetTransport(const TransportPtr& transport)
{
    emit fileStorageChanged(transport);
}

void OpenFilePresenter::OnFileStorageChanged(TransportPtr transport)
{
    CScopedLock lock(*m_up_critical_section);
    // The stacks being replaced hold the previous transport without owning it.
    const TransportPtr sp_previous_transport = m_sp_transport;
    m_sp_transport = transport;
    const int files_format = m_directory_list.GetFilesFormat();
    m_directory_list.InitStorage(files_format, m_sp_transport.get(), m_is_show_current_dir_only);
    m_directory_list.SetActive(true);
    // A stack on the new transport is polled from the next pass on.
    WakeStorageLoop();
    emit canOpenFileChanged();
}

void OpenFilePresenter::SetActive(bool active)
{
    m_directory_list.SetActive(active);
}

void OpenFilePresenter::UpdateCanOpenFile()
{
    m_directory_list.UpdateCanOpenFile();
}

void OpenFilePresenter::ProcessStorageEvents()
{
    m_directory_list.ProcessStorageEvents();
}

void OpenFilePresenter::RequestFileOpen(const QString& path)
{
    const QFileInfo file_info(path);
    if (!ZOV_CHECK(file_info.exists()))
        return;
    const std::shared_ptr<DirectoryPresenter> directory =
        m_directory_list.AddDirectory(file_info.absolutePath(), false);
    if (!ZOV_CHECK(directory))
        return;
    directory->OpenFileByName(file_info.fileName());
}

IFileList* OpenFilePresenter::GetFileList()
{
    return &m_directory_list;
}

void OpenFilePresenter::Run()
{
    if (m_is_running)
        m_update_thread = std::thread([this] { RunFileLocationUpdateLoop(); });
    // The period runs from one wake to the next; a pass that overran it starts the next period at once
    // rather than catching up.
    auto wake = std::chrono::steady_clock::now();
    while (m_is_running)
    {
        {
            std::lock_guard<std::mutex> wake_lock(m_wake_mutex);
            m_is_storage_wake_requested = false;
        }
        const bool is_idle = RunStoragePass(wake + StoragePassBudget);
        ++m_storage_pass_count;
        if (is_idle)
        {
            SleepUntilWoken();
            wake = std::chrono::steady_clock::now();
            continue;
        }
        wake = std::max(wake + StoragePassPeriod, std::chrono::steady_clock::now());
        SleepUntilWhileRunning(wake);
    }
}

bool OpenFilePresenter::RunStoragePass(std::chrono::steady_clock::time_point pass_end)
{
    while (m_is_running)
    {
        bool has_transport = false;
        if (!RunStorageRound(has_transport))
            return !has_transport;
        if (std::chrono::steady_clock::now() >= pass_end)
            return false;
    }
    return false;
}

bool OpenFilePresenter::RunStorageRound(bool& has_transport)
{
    bool is_work_left = false;
    // Collected afresh each round: a folder dropped meanwhile is not pumped again, a new one joins.
    std::vector<std::shared_ptr<StorageStack>> local_stacks;
    {
        CScopedLock lock(*m_up_critical_section);
        for (std::shared_ptr<StorageStack>& sp_stack : m_directory_list.GetStorageStacks())
        {
            if (sp_stack->HasTransport())
            {
                has_transport = true;
                is_work_left = sp_stack->Pump() || is_work_left;
            }
            else
            {
                local_stacks.push_back(std::move(sp_stack));
            }
        }
    }
    return DirectoryListPresenter::PumpStorageStacks(local_stacks) || is_work_left;
}

void OpenFilePresenter::SleepUntilWoken()
{
    std::unique_lock<std::mutex> wake_lock(m_wake_mutex);
    m_wake.wait(wake_lock, [this] { return m_is_storage_wake_requested || !m_is_running; });
}

void OpenFilePresenter::WakeStorageLoop()
{
    {
        std::lock_guard<std::mutex> wake_lock(m_wake_mutex);
        if (m_is_storage_wake_requested)
            return;
        m_is_storage_wake_requested = true;
    }
    m_wake.notify_all();
}

void OpenFilePresenter::SleepWhileRunning(std::chrono::milliseconds period)
{
    SleepUntilWhileRunning(std::chrono::steady_clock::now() + period);
}

void OpenFilePresenter::SleepUntilWhileRunning(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> wake_lock(m_wake_mutex);
    m_wake.wait_until(wake_lock, until, [this] { return !m_is_running; });
}

void OpenFilePresenter::setShowCurrentDirOnly(bool show_current_dir_only)
{
    CScopedLock lock(*m_up_critical_section);
    if (m_is_show_current_dir_only == show_current_dir_only)
        return;
    m_is_show_current_dir_only = show_current_dir_only;
    lock.Release();
    emit showCurrentDirOnlyChanged(show_current_dir_only);
}

bool OpenFilePresenter::canOpenFile() const
{
    // No lock: the opener is written only on this thread, and the storage thread holds the section for
    // whole passes.
    const std::shared_ptr<IFileOpener>& opener = m_directory_list.GetFileOpener();
    return opener != nullptr && opener->CanOpenFiles();
}

void OpenFilePresenter::openFileFolder()
{
    FilePresenter* p_file = m_directory_list.selectedFile();
    if (p_file == nullptr)
        return;
    ShowFileInFolder(QDir::toNativeSeparators(p_file->GetFilePath()).toStdString());
}

void OpenFilePresenter::runZovVigilo()
{
    StartLauncher();
}
} // namespace ZOV
