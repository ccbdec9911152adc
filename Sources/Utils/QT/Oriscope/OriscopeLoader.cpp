#include "Utils/QT/Oriscope/OriscopeLoader.h"

#include "Utils/Logging/HostFactory.h"
#include "Utils/QT/BasePresenters/BaseListModel.h"
#include "Utils/QT/BasePresenters/ExtendedListModel.h"
#include "Utils/QT/BasePresenters/TextComboPresenter.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/IOpenFilePresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include <QtQml>

namespace ZOV
{
namespace
{
// QML can call an invokable only when its return type is a registered meta type; moc registers the
// types of properties when they are first read, but never those of invokables. Every object pointer the
// module's properties and methods hand out is registered here, so a view may call getItem first.
void RegisterPointerTypes()
{
    qRegisterMetaType<BaseListItem*>();
    qRegisterMetaType<BaseListModel*>();
    qRegisterMetaType<ExtendedListModel*>();
    qRegisterMetaType<TextComboItem*>();
    qRegisterMetaType<TextComboPresenter*>();
    qRegisterMetaType<OpenFileProgressPresenter*>();
    qRegisterMetaType<FilePresenter*>();
    qRegisterMetaType<FileListPresenter*>();
    qRegisterMetaType<DirectoryPresenter*>();
    qRegisterMetaType<DirectoryListPresenter*>();
    qRegisterMetaType<IOpenFilePresenter*>();
}

// Without the host's factory the library's records go to a logger that drops them, the host's own among
// them when it shares the logger: a host should hear that once.
void WarnWithoutHostFactory()
{
    static bool s_warned = false;
    if (s_warned || LogDetail::HostSingletonFactory() != nullptr)
        return;
    s_warned = true;
    qWarning("Trellan.Oriscope: the host exports no StaticSingletonFactory, so the dialog shares no logger "
             "with it and drops its log records");
}
} // namespace

void OriscopeLoader::registerTypes(const char* uri)
{
    WarnWithoutHostFactory();
    RegisterPointerTypes();
    const QString reason = QStringLiteral("Presenter objects can only be instanced from C++");
    qmlRegisterType<OpenFilePresenter>(uri, 1, 0, "OpenFilePresenter");
    qmlRegisterUncreatableType<FilePresenter>(uri, 1, 0, "FilePresenter", reason);
    qmlRegisterUncreatableType<FileListPresenter>(uri, 1, 0, "FileListPresenter", reason);
    qmlRegisterUncreatableType<DirectoryPresenter>(uri, 1, 0, "DirectoryPresenter", reason);
    qmlRegisterUncreatableType<DirectoryListPresenter>(uri, 1, 0, "DirectoryListPresenter", reason);
    qmlRegisterUncreatableType<IOpenFilePresenter>(uri, 1, 0, "IOpenFilePresenter", reason);
}
} // namespace ZOV
