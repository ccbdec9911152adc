#pragma once

// Writes a text to a file from QML, as UTF-8 without a byte-order mark and with the platform's line ends.

#include <QObject>
#include <QString>

class FileExporter : public QObject
{
    Q_OBJECT

public:
    explicit FileExporter(QObject* parent = nullptr);
    ~FileExporter() override;

    // Replaces the file through a temporary one renamed over it, so a failed write leaves the old file as
    // it was; true once the text is on disk under the name.
    Q_INVOKABLE bool writeTextFile(const QString& fileName, const QString& text);
};
