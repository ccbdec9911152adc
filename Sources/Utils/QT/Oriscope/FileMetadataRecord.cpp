/*
 * Stores one metadata row; requestValueChange is defined in FilePresenter.cpp.
 */
#include "Utils/QT/Oriscope/FileMetadataRecord.h"

namespace ZOV
{
FileMetadataRecord::FileMetadataRecord(const QString& name, const QString& value, bool read_only)
    : BaseListItem(nullptr), m_name(name), m_is_read_only(read_only), m_value(value)
{
}
} // namespace ZOV
