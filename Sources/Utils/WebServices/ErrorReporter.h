#pragma once

// Carries the sender's outcome, produced on the sender's thread, back to the feedback presenter as a
// queued Qt signal.

#include "Utils/WebServices/GASession.h"
#include "Utils/WebServices/HttpRequest.h"

#include <QMetaType>
#include <QObject>

#include <memory>

Q_DECLARE_METATYPE(IHttpRequest::ReturnCode)
Q_DECLARE_INTERFACE(UsageStatsGA::IErrorReporter, "UsageStatsGA::IErrorReporter")

namespace ZOV
{
class ErrorReporter : public QObject, public UsageStatsGA::IErrorReporter
{
    Q_OBJECT
    Q_INTERFACES(UsageStatsGA::IErrorReporter)

public:
    // Whichever thread drops the last reference, the reporter is deleted on its own thread.
    static std::shared_ptr<ErrorReporter> Make();

    void Report(IHttpRequest::ReturnCode code) override;

signals:
    void messageReceived(IHttpRequest::ReturnCode code);

private:
    ErrorReporter() = default;
};
} // namespace ZOV
