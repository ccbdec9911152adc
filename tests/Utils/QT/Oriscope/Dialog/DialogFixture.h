#pragma once

// A host around one open-file presenter: the launcher configuration in the test's HOME naming a capture
// folder, settings in a temporary folder, the recording opener and error handler, a real QML engine, and a
// wait that lets the presenter's threads work while it delivers queued calls and storage events as a host
// would.

#include "CaptureFiles.h"
#include "DialogHost.h"
#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"

#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{
constexpr int kAllKinds = 0xFFFF;

class DialogFixture : public ::testing::Test
{
protected:
    DialogFixture();
    ~DialogFixture() override;

    // Writes "VigiloConfig.json" naming the folder as the capture folder; an empty text writes no member.
    static void Configure(const std::string& capture_folder);
    static std::string ConfigPath();

    // A folder below the temporary folder with one Direct3D 11 frame per name.
    std::string Folder(const std::string& name, const std::vector<std::string>& captures);
    static QString Canonical(const std::string& path);

    // Initialises the presenter (made first when there is none) with the fixture's host objects.
    void Initialize(QQmlEngine* engine = nullptr);
    // Delivers queued calls and storage events until the condition holds (true) or 20 s have passed.
    bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 20000);
    // Lets the loops run for the time given while delivering.
    void Spin(int ms);

    ZOV::DirectoryListPresenter& List() { return *m_presenter->directoryList(); }
    // The listed folders' canonical paths in original order.
    QStringList Folders();
    // (folder, name) of every shown capture in the dialog's order.
    QStringList ShownCaptures();
    // Every shown capture's metadata arrived.
    bool AllStatsLoaded();

    TempDir m_temp;
    QQmlEngine m_engine;
    std::unique_ptr<TestSettings> m_settings;
    std::shared_ptr<RecordingFileOpener> m_opener = std::make_shared<RecordingFileOpener>();
    RecordingErrorHandler m_errors;
    std::unique_ptr<ZOV::OpenFilePresenter> m_presenter;
};

bool Contains(const std::vector<std::string>& messages, const std::string& message);
} // namespace ZovTest
