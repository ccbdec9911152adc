#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/QT/BasePresenters/BaseProgressPresenter.h"
#include "Utils/QT/Oriscope/ProgressListener.h"

#include <QString>

#include <cstdint>

namespace ZOV
{
// The progress of one request (copying a remote capture, or the host's open) for QML, with a cancel action.
class OpenFileProgressPresenter : public BaseProgressPresenter, public ProgressListener
{
    Q_OBJECT
    Q_PROPERTY(bool isMeasurable READ isMeasurable NOTIFY isMeasurableChanged)

public:
    explicit OpenFileProgressPresenter(QObject* parent = nullptr);
    ~OpenFileProgressPresenter() override;

    bool isMeasurable() const;

    // Shows the request (not null) under the title; an earlier request no longer reports here.
    void StartProgress(CaptureFilesStorage::IProgress* p_request, const QString& title);
    void ResetProgress();
    // Asks the request to stop; its cancellation resets the presenter.
    Q_INVOKABLE void CancelProgress() override;

    void OnCaptureFileProgress(float progress) override;
    void OnCaptureFileProgressCanceled() override;
    void OnCaptureFileProgressError(uint32_t code) override;
    void OnCaptureFileProgressCompleted() override;

signals:
    void isMeasurableChanged(bool is_measurable);

protected:
    void OnRequestDisconnected(RequestSource* p_source) override;

private:
    CaptureFilesStorage::IProgress* m_p_request = nullptr;
    RequestSource* m_p_request_source = nullptr;
};
} // namespace ZOV
