/*
 * Passes the source's disconnect notice to OnFileDisconnected, which derived classes may override.
 */
#include "Utils/QT/Oriscope/FileListener.h"

namespace ZOV
{
void FileListener::OnDisconnected(FileSource* source)
{
    OnFileDisconnected(source);
}
} // namespace ZOV
