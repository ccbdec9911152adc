#pragma once

// What the benchmarks of the whole dialog share: a host's opener that accepts every capture, one scratch
// folder for the process, and a main that keeps the run away from the user's home.

#include "Utils/QT/Oriscope/IFileOpener.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
