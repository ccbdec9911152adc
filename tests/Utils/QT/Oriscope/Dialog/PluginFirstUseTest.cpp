// The plug-in in a process of its own, as a host's first QML file meets it: no type of the module has been
// used yet, and the host exports no StaticSingletonFactory.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QScopedPointer>

#include <gtest/gtest.h>

namespace
{
// Record appends to this list while it is the installed handler, and the test reads it after the
// handler is gone.
QStringList g_messages;

void Record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}
} // namespace

// Both engines live in one process, so the expected single message shows that the warning is given
// once per process and not once per engine.
TEST(PluginFirstUse, InvokablesReturnTheirObjectsBeforeAnyOtherUseAndAHostWithoutFactoryIsWarnedOnce)
{
    // The handler has to be in place before the first import loads the plug-in, or a message
    // logged during loading would be missed.
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(ORISCOPE_QML_DIR));
    QList<QQmlError> warnings;
    // A binding that fails at run time still leaves a created root and an empty component error,
    // so such failures are collected from the engine's signal.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) { warnings += list; });
    QQmlComponent component(&engine);
    // The three string bindings read a name from the object an invokable has just returned. If the
    // engine could not resolve the returned type, the read would give undefined and a warning.
    component.setData("import QtQml 2.15\n"
                      "import Trellan.Oriscope 1.0\n"
                      "QtObject {\n"
                      "    property OpenFilePresenter dialog: OpenFilePresenter {}\n"
                      "    property var sorts: dialog.directoryList.sortByCombo\n"
                      "    property string item: sorts.getItem(0).name\n"
                      "    property string byIndex: sorts.getItemByIndex(0).name\n"
                      "    property string orig: sorts.getOrigItem(0).name\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QQmlEngine second;
    second.addImportPath(QStringLiteral(ORISCOPE_QML_DIR));
    QQmlComponent again(&second);
    again.setData("import QtQml 2.15\nimport Trellan.Oriscope 1.0\nQtObject { property OpenFilePresenter d: "
                  "OpenFilePresenter {} }\n",
                  QUrl());
    QScopedPointer<QObject> other(again.create());
    qInstallMessageHandler(previous);

    ASSERT_TRUE(root) << component.errorString().toStdString();
    for (const QQmlError& warning : warnings)
        ADD_FAILURE() << warning.toString().toStdString();
    for (const char* name : {"item", "byIndex", "orig"})
        EXPECT_FALSE(root->property(name).toString().isEmpty()) << name;
    // Comparing the whole filtered list checks text and number together: no message fails, and so
    // do two.
    EXPECT_EQ(
        g_messages.filter(QStringLiteral("StaticSingletonFactory")),
        QStringList{QStringLiteral("Trellan.Oriscope: the host exports no StaticSingletonFactory, so the "
                                   "dialog shares no logger with it and drops its log records")})
        << g_messages.join('\n').toStdString();
}
