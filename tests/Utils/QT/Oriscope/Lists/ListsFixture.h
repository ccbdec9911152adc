#pragma once

// A host around a directory list: settings in a temporary folder, the recording opener and error handler,
// the "ICN" provider in a real QML engine, capture folders on disk, and a pump that does what the storage
// thread and the host's event delivery do, under the same lock order.

#include "CaptureFiles.h"
#include "DialogHost.h"
#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"
#include "Utils/Threads/SyncObject.h"

#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{
constexpr int kAllKinds = 0xFFFF;

class ListsFixture : public ::testing::Test
{
protected:
    ListsFixture();
    ~ListsFixture() override;

    // A new directory list, initialised with the host's objects (settings when with_settings).
    void MakeList(bool with_settings = true);
    // InitStorage without transport, then active, as the open-file presenter does.
    void StartLocal(bool show_current_dir_only = false);
    // Storage passes and event deliveries until both run dry.
    void Pump();

    // A folder below the temporary folder with one Direct3D 11 frame per name; returns its path.
    std::string Folder(const std::string& name, const std::vector<std::string>& captures);
    // Frame files with the given modification times (seconds).
    void Times(const std::string& folder, const std::vector<std::pair<std::string, int64_t>>& times);

    ZOV::DirectoryPresenter& Dir(const std::string& path);
    ZOV::FileListPresenter& Files(const std::string& path);
    // The shown file names of a folder, in row order, and of the whole list in flat order.
    static QStringList Names(const ZOV::FileListPresenter& files);
    QStringList AllNames();
    static std::shared_ptr<ZOV::FilePresenter> ByName(const ZOV::FileListPresenter& files,
                                                      const QString& name);
    static QString Key(const std::string& folder, const QString& name);

    TempDir m_temp;
    QQmlEngine m_engine;
    ZOV::IconImageProvider* m_p_provider = nullptr; // owned by the engine
    std::unique_ptr<TestSettings> m_settings;
    std::shared_ptr<RecordingFileOpener> m_opener = std::make_shared<RecordingFileOpener>();
    RecordingErrorHandler m_errors;
    CCriticalSection m_presenter_section{1000};
    std::unique_ptr<ZOV::DirectoryListPresenter> m_list;
};

bool Contains(const std::vector<std::string>& messages, const std::string& message);
} // namespace ZovTest
