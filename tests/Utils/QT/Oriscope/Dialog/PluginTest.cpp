// The plug-in as a host meets it: loaded by file through Qt's plug-in entry points, and by a QML engine
// through "import Trellan.Oriscope 1.0". Nothing of the dialog is linked into this test.

#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QScopedPointer>

#include <gtest/gtest.h>

namespace
{
using PluginInstance = QObject* (*)();

// Builds one object of the named type from QML text. The component dies on return but the object
// lives on, so the caller has to take ownership, as the tests do with QScopedPointer. On failure
// the result is null and the reasons are appended to errors, which may itself be null.
QObject* Create(QQmlEngine& engine, const QByteArray& type, QString* errors)
{
    QQmlComponent component(&engine);
    component.setData("import Trellan.Oriscope 1.0\n" + type + " {}\n", QUrl());
    QObject* object = component.create();
    if (errors != nullptr)
    {
        for (const QQmlError& error : component.errors())
            *errors += error.toString() + QLatin1Char('\n');
    }
    return object;
}

// GoogleTest makes a new fixture for each test, so no test sees types or import state cached by
// another test's engine.
class PluginTest : public ::testing::Test
{
protected:
    // The path has to be added before a component is compiled, because the import is resolved at
    // that moment.
    PluginTest() { m_engine.addImportPath(QStringLiteral(ORISCOPE_QML_DIR)); }

    QQmlEngine m_engine;
};
} // namespace

// The metadata is read from the file itself, so this holds without creating the plug-in's root
// object.
TEST(PluginEntry, MetadataNamesTheQmlExtensionInterfaceAndTheLoader)
{
    QPluginLoader loader(QStringLiteral(ORISCOPE_PLUGIN_PATH));
    const QJsonObject metadata = loader.metaData();
    EXPECT_EQ(metadata.value(QStringLiteral("IID")).toString(),
              QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
    EXPECT_EQ(metadata.value(QStringLiteral("className")).toString(), QStringLiteral("OriscopeLoader"));
    EXPECT_TRUE(metadata.value(QStringLiteral("MetaData")).toObject().isEmpty());
}

// The instance function hands out one object until somebody deletes it. The second object is not
// compared with the first, since the allocator may reuse the freed address and equal pointers
// would prove nothing.
TEST(PluginEntry, InstanceIsHeldUntilDeletedThenMadeAnew)
{
    QLibrary library(QStringLiteral(ORISCOPE_PLUGIN_PATH));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // The entry point has C linkage, so its plain name resolves. The result is an untyped function
    // pointer and must be cast to the true signature before the call.
    const auto instance = reinterpret_cast<PluginInstance>(library.resolve("qt_plugin_instance"));
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(library.resolve("qt_plugin_query_metadata"), nullptr);

    QObject* first = instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instance(), first);
    EXPECT_STREQ(first->metaObject()->className(), "ZOV::OriscopeLoader");
    EXPECT_TRUE(first->inherits("QQmlExtensionPlugin"));
    // Without a parent nothing else deletes the object, which makes the explicit delete below
    // valid.
    EXPECT_EQ(first->parent(), nullptr);

    delete first;
    QObject* second = instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(instance(), second);
}

TEST(PluginEntry, ExportsNothingButTheEntryPoints)
{
    QLibrary library(QStringLiteral(ORISCOPE_PLUGIN_PATH));
    ASSERT_TRUE(library.load());
    // Host-facing symbols of the modules linked in stay inside the plug-in.
    EXPECT_EQ(library.resolve("StaticSingletonFactory"), nullptr);
    // The name is the Itanium C++ ABI spelling of ZOV::OpenFilePresenter::staticMetaObject,
    // because resolve looks up raw symbol names and does no mangling.
    EXPECT_EQ(library.resolve("_ZN3ZOV17OpenFilePresenter16staticMetaObjectE"), nullptr);
}

// Checks run by name through the meta-object, since no header of the dialog is included. A renamed
// property, method or signal therefore fails here at run time and not at compile time.
TEST_F(PluginTest, OpenFilePresenterIsCreatableWithItsSurface)
{
    QString errors;
    QScopedPointer<QObject> presenter(Create(m_engine, "OpenFilePresenter", &errors));
    ASSERT_TRUE(presenter) << errors.toStdString();
    EXPECT_STREQ(presenter->metaObject()->className(), "ZOV::OpenFilePresenter");
    EXPECT_TRUE(presenter->inherits("ZOV::IOpenFilePresenter"));
    EXPECT_EQ(presenter->property("showCurrentDirOnly"), QVariant(false));
    EXPECT_EQ(presenter->property("canOpenFile"), QVariant(false)); // no opener yet
    EXPECT_EQ(presenter->property("interface").value<QObject*>(), presenter.data());
    QObject* directory_list = presenter->property("directoryList").value<QObject*>();
    ASSERT_NE(directory_list, nullptr);
    EXPECT_STREQ(directory_list->metaObject()->className(), "ZOV::DirectoryListPresenter");

    // The lookup needs normalised signatures, without spaces or const references. It answers -1
    // for an unknown one, hence the comparison with 0.
    for (const char* method :
         {"openFileFolder()", "runZovVigilo()", "RefreshFilesLocations(QString,QStringList,QStringList)"})
        EXPECT_GE(presenter->metaObject()->indexOfMethod(method), 0) << method;
    for (const char* signal : {"searchTextChanged(QString)", "canOpenFileChanged()",
                               "showCurrentDirOnlyChanged(bool)", "fileStorageChanged(TransportPtr)"})
        EXPECT_GE(presenter->metaObject()->indexOfSignal(signal), 0) << signal;
}

// These types are registered so that QML can name them, but creating one yields null and an error
// that carries the registered reason.
TEST_F(PluginTest, PresentersOtherThanTheRootAreUncreatableWithTheReason)
{
    for (const QByteArray type : {"FilePresenter", "FileListPresenter", "DirectoryPresenter",
                                  "DirectoryListPresenter", "IOpenFilePresenter"})
    {
        QString errors;
        QScopedPointer<QObject> object(Create(m_engine, type, &errors));
        // An expectation and not an assertion, so one creatable type does not hide the results for
        // the remaining ones.
        EXPECT_FALSE(object) << type.constData();
        EXPECT_TRUE(errors.contains(QStringLiteral("Presenter objects can only be instanced from C++")))
            << type.constData() << ": " << errors.toStdString();
    }
}

// An uncreatable type still gives QML its enumerators through the type name, here 0 for SortByName
// and 1 for SortByDate.
TEST_F(PluginTest, EnumsOfTheDirectoryListReachQml)
{
    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.15\nimport Trellan.Oriscope 1.0\n"
                      "QtObject { property int byName: DirectoryListPresenter.SortByName;"
                      " property int byDate: DirectoryListPresenter.SortByDate }\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("byName"), QVariant(0));
    EXPECT_EQ(object->property("byDate"), QVariant(1));
}
