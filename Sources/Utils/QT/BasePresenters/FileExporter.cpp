#include "Utils/QT/BasePresenters/FileExporter.h"

#include "Utils/Logging/Log.h"

#include <QSaveFile>

FileExporter::FileExporter(QObject* parent) : QObject(parent) {}

FileExporter::~FileExporter() = default;

bool FileExporter::writeTextFile(const QString& fileName, const QString& text)
{
    if (!ZOV_CHECK(!fileName.isEmpty()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return false;
    }
    // Flushes, syncs and renames; false when any of them fails, and the temporary file is gone then.
    return file.commit();
}
