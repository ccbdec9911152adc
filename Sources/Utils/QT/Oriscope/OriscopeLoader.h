#pragma once

// The QML extension plug-in: the engine makes it through qt_plugin_instance and calls registerTypes with
// the module URI from the importing qmldir. The library holds no URI of its own.

#include <QQmlExtensionPlugin>

namespace ZOV
{
class OriscopeLoader : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface")

public:
    void registerTypes(const char* uri) override;
};
} // namespace ZOV
