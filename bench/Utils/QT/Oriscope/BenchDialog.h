#pragma once

// What the benchmarks of the whole dialog share: a host's opener that accepts every capture, one scratch
// folder for the process, and a main that keeps the run away from the user's home.

#include "CaptureFiles.h"

#include "Utils/QT/Oriscope/IFileOpener.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace ZovBench
{
class AcceptingOpener : public IFileOpener
{
public:
    CaptureFilesStorage::IProgress* OpenFile(const QString&, ZOV::IFileInfo*) override { return nullptr; }
    bool CanOpenFiles() override { return true; }
    bool AcceptFile(ZOV::IFileInfo*) override { return true; }
    QString CheckFile(ZOV::IFileInfo*) override { return QString(); }
};

inline QTemporaryDir& Scratch()
{
    static QTemporaryDir s_scratch;
    return s_scratch;
}

// A folder of n captures "frame<i>.zov_frame" in the scratch folder, capture i holding frame(i); written
// once per n, its canonical path returned.
inline QString FramesFolder(int n, const std::function<ZovTest::Bytes(int)>& frame)
{
    static std::map<int, QString> s_folders;
    const auto found = s_folders.find(n);
    if (found != s_folders.end())
        return found->second;
    const QString folder = Scratch().path() + QStringLiteral("/frames%1").arg(n);
    QDir().mkpath(folder);
    for (int i = 0; i < n; ++i)
        ZovTest::WriteBytes(folder.toStdString(), "frame" + std::to_string(i) + ".zov_frame", frame(i));
    return s_folders.emplace(n, QDir(folder).canonicalPath()).first->second;
}

// The presenter reads the launcher configuration under the home folder: the run gets one of its own.
inline int RunDialogBenchmarks(int argc, char** argv)
{
    const QByteArray home = Scratch().path().toUtf8() + "/home";
    QDir().mkpath(QString::fromUtf8(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace ZovBench
