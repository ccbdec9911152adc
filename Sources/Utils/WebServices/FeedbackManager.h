#pragma once

// The presenter behind the QML feedback form: room left in each field, the send on a thread of its own
// through the usage-statistics sender, and the outcome as a message.

#include "Utils/WebServices/ErrorReporter.h"
#include "Utils/WebServices/GASession.h"
#include "Utils/WebServices/WorkerThreads.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZOV
{
class BaseSettings;

class FeedbackManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(bool isLastStatusError READ isLastStatusError NOTIFY lastMessageChanged)
    Q_PROPERTY(uint maxEmailSize READ maxEmailSize CONSTANT)
    Q_PROPERTY(uint maxTitleSize READ maxTitleSize CONSTANT)
    Q_PROPERTY(uint maxTextSize READ maxTextSize CONSTANT)

public:
    // The settings give the client id, the subnets and keep the e-mail; appIndex selects the application's
    // name in the statistics (0 to 5).
    FeedbackManager(BaseSettings* settings, int appIndex, QObject* parent = nullptr);
    // Waits for the sending threads and the session's posts (at most the post in flight).
    ~FeedbackManager() override;

    QString email() const { return m_email; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    bool isSending() const { return m_is_sending; }
    QString lastMessage() const;
    bool isLastStatusError() const { return m_last_code != IHttpRequest::Success; }
    uint maxEmailSize() const;
    uint maxTitleSize() const;
    uint maxTextSize() const;

    void setEmail(const QString& email);
    void setTitle(const QString& title);
    void setText(const QString& text);

    Q_INVOKABLE void sendFeedback();
    Q_INVOKABLE int remainingEmailSize(const QString& email) const;
    Q_INVOKABLE int remainingTitleSize(const QString& title) const;
    Q_INVOKABLE int remainingTextSize(const QString& text) const;

    // One piece per character (code point): its UTF-8 bytes percent-encoded; "Undefined" for an empty text.
    static std::vector<std::string> EncodeField(const QString& text);

public slots:
    void feedbackSent(IHttpRequest::ReturnCode code);

signals:
    void emailChanged(QString email);
    void titleChanged(QString title);
    void textChanged(QString text);
    void isSendingChanged(bool isSending);
    void lastMessageChanged();

private:
    struct SendValues
    {
        std::vector<std::string> email;
        std::vector<std::string> title;
        std::vector<std::string> text;
        std::string clientId;
        std::string subnets;
    };
    void SendFeedback(SendValues&& values, std::shared_ptr<ErrorReporter>&& reporter);
    void ThreadFunc(const SendValues& values, const std::shared_ptr<ErrorReporter>& reporter);
    void SetLastCode(IHttpRequest::ReturnCode code);

    std::unique_ptr<GASession> m_session;
    std::mutex m_mutex;
    BaseSettings* m_p_settings = nullptr;
    QString m_email;
    QString m_title;
    QString m_text;
    int m_app_index = 0;
    bool m_is_sending = false;
    IHttpRequest::ReturnCode m_last_code = IHttpRequest::Success;
    std::deque<std::shared_ptr<ErrorReporter>> m_reporters;
    // Last member: joined first, while everything the threads use still exists.
    WebServices::WorkerThreads m_threads;
};
} // namespace ZOV
