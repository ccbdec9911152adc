#include "Utils/QT/Oriscope/OpenFileProgressPresenter.h"

#include <QMetaObject>

namespace ZOV
{
OpenFileProgressPresenter::OpenFileProgressPresenter(QObject* parent) : BaseProgressPresenter(parent) {}

OpenFileProgressPresenter::~OpenFileProgressPresenter()
{
    m_p_request = nullptr;
    m_p_request_source = nullptr;
    Disconnect();
}

bool OpenFileProgressPresenter::isMeasurable() const
{
    return m_p_request != nullptr && m_p_request->IsMeasurable();
}

void OpenFileProgressPresenter::ResetProgress()
{
    SetProgressActive(false);
    SetProgress(0.0f);
    SetProgressName(QString());
    m_p_request = nullptr;
    m_p_request_source = nullptr;
    Disconnect();
}

void OpenFileProgressPresenter::CancelProgress()
{
    if (m_p_request != nullptr)
        m_p_request->Cancel();
}

void OpenFileProgressPresenter::OnCaptureFileProgress(float progress)
{
    if (!isProgressActive() && progress > 0.0f)
        SetProgressActive(true);
    SetProgress(progress);
}

void OpenFileProgressPresenter::OnCaptureFileProgressCanceled()
{
    SetProgressActive(false);
    ResetProgress();
}

void OpenFileProgressPresenter::OnCaptureFileProgressError(uint32_t /*code*/)
{
    ResetProgress();
}

void OpenFileProgressPresenter::OnCaptureFileProgressCompleted()
{
    ResetProgress();
}

// A request that went away without an end event (its storage was torn down) leaves nothing to show. The
// request is forgotten at once; the reset is announced later, since the teardown may be under way in the
// objects that listen to this presenter.
void OpenFileProgressPresenter::OnRequestDisconnected(RequestSource* p_source)
{
    if (p_source == nullptr || p_source != m_p_request_source)
        return;
    m_p_request = nullptr;
    m_p_request_source = nullptr;
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            if (m_p_request != nullptr)
                return;
            SetProgressActive(false);
            SetProgress(0.0f);
            SetProgressName(QString());
        },
        Qt::QueuedConnection);
}
} // namespace ZOV
