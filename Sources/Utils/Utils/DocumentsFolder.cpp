// The Documents folder comes from Qt's standard locations: it is built into ZovQtUtils, which links Qt,
// and not with the platform primitives of OsUtils.cpp (ZovPlatform), which stay free of it.

#include "Utils/Utils/OsUtils.h"

#include "Utils/Utils/Utf.h"

#include <QStandardPaths>

namespace OS_UTILS
{
std::wstring GetDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::wstring();
    const std::wstring folder = Utf8ToWide(documents.toStdString()) + L"/ZOV/";
    return PathExists(folder) || CreateDirectoryTree(folder) ? folder : std::wstring();
}

std::string GetDocumentsFolderUtf8()
{
    return WideToUtf8(GetDocumentsFolder());
}
} // namespace OS_UTILS
