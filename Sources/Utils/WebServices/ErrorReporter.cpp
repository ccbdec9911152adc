/*
 * Creates reporters that are deleted on their own thread and turns a reported outcome into a
 * signal.
 */
#include "Utils/WebServices/ErrorReporter.h"

#include <QThread>

namespace ZOV
{
std::shared_ptr<ErrorReporter> ErrorReporter::Make()
{
    std::unique_ptr<ErrorReporter> reporter(new ErrorReporter());
    return std::shared_ptr<ErrorReporter>(reporter.release(),
                                          [](ErrorReporter* made)
                                          {
                                              // Deleting a QObject from another thread could
                                              // collide with events being delivered to it, so
                                              // there the deletion is left to its own event loop.
                                              if (QThread::currentThread() == made->thread())
                                                  delete made;
                                              else
                                                  made->deleteLater();
                                          });
}

void ErrorReporter::Report(IHttpRequest::ReturnCode code)
{
    emit messageReceived(code);
}
} // namespace ZOV
