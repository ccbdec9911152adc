/*
 * Plays the host side of the capture-file dialog: it counts or lists the calls it gets and lets
 * the test decide what comes back. OpenFile creates and keeps a request, through which the test
 * then broadcasts progress and an end event. The capture folders and file times that tests need
 * are made here too.
 */
#include "DialogHost.h"

#include "CaptureFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace ZovTest
{
void FakeRequest::Cancel()
{
    ++m_cancel_calls;
    if (m_cancel_answers)
        ReportCanceled();
}

void FakeRequest::ReportProgress(float fraction)
{
    Broadcast(&CaptureFilesStorage::IProgressListener::OnCaptureFileProgress, fraction);
}

void FakeRequest::ReportCanceled()
{
    // Set before the broadcast, so a listener that asks HasEnded during the event already gets
    // true.
    m_ended = true;
    Broadcast(&CaptureFilesStorage::IProgressListener::OnCaptureFileProgressCanceled);
}

void FakeRequest::ReportError(uint32_t code)
{
    m_ended = true;
    Broadcast(&CaptureFilesStorage::IProgressListener::OnCaptureFileProgressError, code);
}

void FakeRequest::ReportCompleted()
{
    m_ended = true;
    Broadcast(&CaptureFilesStorage::IProgressListener::OnCaptureFileProgressCompleted);
}

CaptureFilesStorage::IProgress* RecordingFileOpener::OpenFile(const QString& path, ZOV::IFileInfo* file)
{
    OpenCall call{path, file, nullptr};
    if (m_answers_with_request)
    {
        // Held by pointer: the address handed out stays valid when the vector grows, until the
        // opener itself is destroyed.
        m_requests.push_back(std::make_unique<FakeRequest>(m_measurable));
        call.request = m_requests.back().get();
    }
    m_opens.push_back(call);
    return call.request;
}

bool RecordingFileOpener::AcceptFile(ZOV::IFileInfo* file)
{
    ++m_accept_calls;
    return !m_accept || m_accept(file);
}

QString RecordingFileOpener::CheckFile(ZOV::IFileInfo* file)
{
    ++m_check_calls;
    return m_check ? m_check(file) : QString();
}

FakeRequest* RecordingFileOpener::LastRequest() const
{
    // Null too when the last open got no request, even if an earlier one did.
    return m_opens.empty() ? nullptr : m_opens.back().request;
}

std::string MakeCaptureFolder(const std::string& folder, const std::vector<std::string>& names)
{
    QDir().mkpath(QString::fromStdString(folder));
    for (const std::string& name : names)
        WriteDxFrame(folder, name);
    return folder;
}

bool SetCaptureTime(const std::string& path, int64_t seconds)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC),
                            QFileDevice::FileModificationTime);
}
} // namespace ZovTest
