/*
 * Keeps no connection state of its own: connecting goes through the request, while disconnecting
 * and the lookup read the inherited m_source, whose loss OnDisconnected forwards to the
 * overridable hook.
 */
#include "Utils/QT/Oriscope/ProgressListener.h"

namespace ZOV
{
CaptureFilesStorage::IProgress* ProgressListener::ConnectedRequest() const
{
    return static_cast<CaptureFilesStorage::IProgress*>(m_source);
}

void ProgressListener::ConnectTo(CaptureFilesStorage::IProgress* request)
{
    request->Connect(this);
}

void ProgressListener::Disconnect()
{
    if (m_source != nullptr)
        m_source->Disconnect(this);
}

void ProgressListener::OnDisconnected(RequestSource* source)
{
    OnRequestDisconnected(source);
}
} // namespace ZOV
