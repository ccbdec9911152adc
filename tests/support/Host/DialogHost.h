#pragma once

// What a host hands to the capture-file dialog, for tests: a file opener that records every call and
// answers with requests the test drives, an error handler that records the codes, and capture folders
// written on disk.

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/QT/Oriscope/IFileErrorHandler.h"
#include "Utils/QT/Oriscope/IFileOpener.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZOV
{
class IFileInfo;
} // namespace ZOV

namespace ZovTest
{
// A request whose events the test broadcasts. It stays alive as long as its owner (the opener), so at least
// until it has broadcast its end event.
class FakeRequest : public CaptureFilesStorage::IProgress
{
public:
    explicit FakeRequest(bool measurable = true) : m_measurable(measurable) {}

    bool IsMeasurable() const override { return m_measurable; }
    // Recorded; with SetCancelAnswers(true) (the default) the cancellation is broadcast at once.
    void Cancel() override;

    void ReportProgress(float fraction);
    void ReportCanceled();
    void ReportError(uint32_t code);
    void ReportCompleted();

    void SetCancelAnswers(bool answers) { m_cancel_answers = answers; }
    int CancelCalls() const { return m_cancel_calls; }
    bool HasEnded() const { return m_ended; }
    bool HasListeners() const { return HasTargets(); }

private:
    const bool m_measurable;
    bool m_cancel_answers = true;
    int m_cancel_calls = 0;
    bool m_ended = false;
};

class RecordingFileOpener : public IFileOpener
{
public:
    struct OpenCall
    {
        QString path;
        ZOV::IFileInfo* file = nullptr;
        FakeRequest* request = nullptr; // null when the opener answered with none
    };

    CaptureFilesStorage::IProgress* OpenFile(const QString& path, ZOV::IFileInfo* file) override;
    bool CanOpenFiles() override { return m_can_open_files; }
    bool AcceptFile(ZOV::IFileInfo* file) override;
    QString CheckFile(ZOV::IFileInfo* file) override;

    void SetCanOpenFiles(bool can_open) { m_can_open_files = can_open; }
    // Whether OpenFile answers with a request (default) or with null.
    void SetAnswersWithRequest(bool answers) { m_answers_with_request = answers; }
    void SetMeasurable(bool measurable) { m_measurable = measurable; }
    // Empty functions accept every file and find every file compatible.
    void SetAcceptFilter(std::function<bool(ZOV::IFileInfo*)> accept) { m_accept = std::move(accept); }
    void SetCheck(std::function<QString(ZOV::IFileInfo*)> check) { m_check = std::move(check); }

    const std::vector<OpenCall>& Opens() const { return m_opens; }
    // The request of the last open, null when there was none.
    FakeRequest* LastRequest() const;
    int AcceptCalls() const { return m_accept_calls; }
    int CheckCalls() const { return m_check_calls; }

private:
    bool m_can_open_files = true;
    bool m_answers_with_request = true;
    bool m_measurable = true;
    std::function<bool(ZOV::IFileInfo*)> m_accept;
    std::function<QString(ZOV::IFileInfo*)> m_check;
    std::vector<OpenCall> m_opens;
    std::vector<std::unique_ptr<FakeRequest>> m_requests;
    int m_accept_calls = 0;
    int m_check_calls = 0;
};

class RecordingErrorHandler : public IFileErrorHandler
{
public:
    void OnError(unsigned int code) override { m_codes.push_back(code); }
    const std::vector<unsigned int>& Codes() const { return m_codes; }

private:
    std::vector<unsigned int> m_codes;
};

// Writes one Direct3D 11 frame (the sample of the capture writers) under each name into folder, which is
// created when missing, and returns the folder.
std::string MakeCaptureFolder(const std::string& folder, const std::vector<std::string>& names);
// Gives the file the modification time (seconds since 1970), which the storage reports as both its times.
bool SetCaptureTime(const std::string& path, int64_t seconds);
} // namespace ZovTest
