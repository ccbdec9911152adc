#pragma once

#include "Utils/QT/BasePresenters/BaseListModel.h"

#include <QString>

namespace ZOV
{
// One row of a capture's metadata. Only the name row is editable; it asks for a rename instead of changing.
class FileMetadataRecord : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString value READ value CONSTANT)
    Q_PROPERTY(bool isReadOnly READ isReadOnly CONSTANT)

public:
    FileMetadataRecord(const QString& name, const QString& value, bool read_only = true);

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    bool isReadOnly() const { return m_is_read_only; }

    Q_INVOKABLE void requestValueChange(QString new_value);

signals:
    void valueChangeRequested(QString value);

private:
    const QString m_name;
    const bool m_is_read_only;
    const QString m_value;
};
} // namespace ZOV
