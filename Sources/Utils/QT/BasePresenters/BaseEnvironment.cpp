/*
 * Answers a window's pixel ratio and removes folders and files for QML. Both removers check for an
 * absolute path first, then treat links before folders, and count a path with nothing to remove as
 * success.
 */
#include "Utils/QT/BasePresenters/BaseEnvironment.h"

#include "Utils/Logging/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>

namespace ZOV
{
namespace
{
// An empty or relative path would name the working directory or something in it.
bool IsAbsolutePath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}
} // namespace

BaseEnvironment::BaseEnvironment(QObject* parent) : QObject(parent)
{
    // QML hands its windows to getDevicePixelRatio.
    qRegisterMetaType<QQuickWindow*>();
}

BaseEnvironment::~BaseEnvironment() = default;

double BaseEnvironment::getDevicePixelRatio(QQuickWindow* pWindow) const
{
    return pWindow != nullptr ? pWindow->devicePixelRatio() : 1.0;
}

bool BaseEnvironment::removeDir(const QString& path) const
{
    if (!ZOV_CHECK(IsAbsolutePath(path)))
        return false;
    const QFileInfo info(path);
    // Tested before isDir, which follows links: otherwise the contents of the linked folder would
    // be deleted.
    if (info.isSymLink())
        return QFile::remove(path);
    // A missing path gives true, and so does a plain file, which stays in place.
    if (!info.isDir())
        return true;
    if (!ZOV_CHECK(!QDir(path).isRoot()))
        return false;
    return QDir(path).removeRecursively();
}

bool BaseEnvironment::removeFile(const QString& path) const
{
    if (!ZOV_CHECK(IsAbsolutePath(path)))
        return false;
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists())
        return true;
    // exists() is false for a dangling link, so the link test keeps it from being reported as
    // already gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder passes this test and is removed as a link.
    if (info.isDir() && !info.isSymLink())
        return false;
    return dir.remove(info.fileName());
}
} // namespace ZOV
