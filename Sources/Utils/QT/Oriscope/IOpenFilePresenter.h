#pragma once

// The host's handle on the open-capture dialog: it initialises the dialog, hands it a transport to a
// remote target (or an empty one for the local folders), drives event delivery and asks for captures to
// be opened. Every operation runs on the presenter's thread.

#include "Utils/QT/Oriscope/HostInterfaces.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QQmlEngine;

namespace ZOV
{
class BaseSettings;
class IFileList;

class IOpenFilePresenter : public QObject
{
    Q_OBJECT

public:
    using TransportPtr = std::shared_ptr<IStorageTransport>;

    explicit IOpenFilePresenter(QObject* parent = nullptr) : QObject(parent) {}

    // files_format is the capture-kind mask to show; a null engine means the presenter's own engine. The
    // host owns settings and error handler, which must outlive the presenter.
    virtual void Initialize(int files_format, const std::shared_ptr<IFileOpener>& opener, QQmlEngine* engine,
                            BaseSettings* settings, IFileErrorHandler* error_handler) = 0;
    // An empty transport returns to the local folders.
    virtual void SetTransport(const TransportPtr& transport) = 0;
    virtual void SetActive(bool active) = 0;
    virtual void UpdateCanOpenFile() = 0;
    // Delivers the storage events queued for every folder. Call it periodically: a call delivers for a few
    // milliseconds at most (and returns at once while another thread holds the folders); the next call
    // delivers what is left, in order.
    virtual void ProcessStorageEvents() = 0;
    // Adds the capture's folder and opens the capture once it is listed.
    virtual void RequestFileOpen(const QString& path) = 0;
    // The directory list, which spans every folder.
    virtual IFileList* GetFileList() = 0;
};

// The host interface of an OpenFilePresenter that QML created: the object its "interface" property
// names; null for any other object. The plug-in carries its own copy of this class's meta-object, so a
// host's qobject_cast cannot recognise it: the class is matched by name.
inline IOpenFilePresenter* GetHostInterface(const QObject* presenter)
{
    QObject* object = presenter != nullptr ? presenter->property("interface").value<QObject*>() : nullptr;
    if (object == nullptr || !object->inherits("ZOV::IOpenFilePresenter"))
        return nullptr;
    return static_cast<IOpenFilePresenter*>(object);
}
} // namespace ZOV

Q_DECLARE_METATYPE(ZOV::IOpenFilePresenter::TransportPtr)
