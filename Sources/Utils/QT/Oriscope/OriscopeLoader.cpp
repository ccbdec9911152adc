#include "Utils/QT/Oriscope/OriscopeLoader.h"

#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/IOpenFilePresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include <QtQml>

namespace ZOV
{
void OriscopeLoader::registerTypes(const char* uri)
{
    const QString reason = QStringLiteral("Presenter objects can only be instanced from C++");
    qmlRegisterType<OpenFilePresenter>(uri, 1, 0, "OpenFilePresenter");
    qmlRegisterUncreatableType<FilePresenter>(uri, 1, 0, "FilePresenter", reason);
    qmlRegisterUncreatableType<FileListPresenter>(uri, 1, 0, "FileListPresenter", reason);
    qmlRegisterUncreatableType<DirectoryPresenter>(uri, 1, 0, "DirectoryPresenter", reason);
    qmlRegisterUncreatableType<DirectoryListPresenter>(uri, 1, 0, "DirectoryListPresenter", reason);
    qmlRegisterUncreatableType<IOpenFilePresenter>(uri, 1, 0, "IOpenFilePresenter", reason);
}
} // namespace ZOV
