/*
 * Holds the state of a feedback form and sends its contents without blocking the GUI thread.
 * sendFeedback checks and encodes the fields, then starts a thread that sets up the shared session
 * and passes it the pieces. The outcome returns through a reporter's queued signal to
 * feedbackSent, which updates the message and the sending state. The mutex covers only the
 * session; the fields and the reporter list belong to the GUI thread.
 */
#include "Utils/WebServices/FeedbackManager.h"

#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/Utils/CommonMessages.h"
#include "Utils/Utils/OsUtils.h"
#include "Utils/WebServices/MachineInfo.h"

#include <QUrl>

#include <algorithm>
#include <system_error>

namespace ZOV
{
namespace
{
// Room is counted in percent-encoded bytes, not characters: with a limit of 150, "é" becomes
// "%C3%A9" and leaves 144. A negative result means the text is too long.
int Remaining(size_t limit, const QString& text)
{
    return static_cast<int>(limit) - static_cast<int>(QUrl::toPercentEncoding(text).size());
}
} // namespace

FeedbackManager::FeedbackManager(BaseSettings* settings, int appIndex, QObject* parent)
    : QObject(parent), m_p_settings(settings), m_app_index(appIndex)
{
    // The outcome crosses threads in a queued signal, and Qt can store the argument only if its
    // type is registered under this name.
    qRegisterMetaType<IHttpRequest::ReturnCode>("IHttpRequest::ReturnCode");
}

FeedbackManager::~FeedbackManager()
{
    // The sending threads use the session and the mutex; the session's posts hold the reporters.
    m_threads.JoinAll();
    m_session.reset();
    // Only the GUI thread holds reporters now, so each is deleted here, on its own thread.
    m_reporters.clear();
}

QString FeedbackManager::lastMessage() const
{
    switch (m_last_code)
    {
    case IHttpRequest::Success:
        return QString::fromStdString(CommonMessages::FeedbackSent);
    case IHttpRequest::ProxyError:
        return QString::fromStdString(CommonMessages::ConnectionToProxyFailed);
    case IHttpRequest::ConnectionError:
        return QString::fromStdString(CommonMessages::ConnectionToHostFailed);
    case IHttpRequest::TimeoutError:
        return QString::fromStdString(CommonMessages::ConnectionTimedOut);
    // TLS failures and other errors share the general message.
    default:
        return QString::fromStdString(CommonMessages::SendFeedbackFailed);
    }
}

uint FeedbackManager::maxEmailSize() const
{
    return static_cast<uint>(UsageStatsGA::GetMaxEmailSize());
}

uint FeedbackManager::maxTitleSize() const
{
    return static_cast<uint>(UsageStatsGA::GetMaxTitleSize());
}

uint FeedbackManager::maxTextSize() const
{
    return static_cast<uint>(UsageStatsGA::GetMaxTextSize());
}

void FeedbackManager::setEmail(const QString& email)
{
    // Without this test a two-way binding in the form could keep setting the same value and
    // signalling it back.
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged(m_email);
}

void FeedbackManager::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

void FeedbackManager::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

int FeedbackManager::remainingEmailSize(const QString& email) const
{
    return Remaining(UsageStatsGA::GetMaxEmailSize(), email);
}

int FeedbackManager::remainingTitleSize(const QString& title) const
{
    return Remaining(UsageStatsGA::GetMaxTitleSize(), title);
}

int FeedbackManager::remainingTextSize(const QString& text) const
{
    return Remaining(UsageStatsGA::GetMaxTextSize(), text);
}

std::vector<std::string> FeedbackManager::EncodeField(const QString& text)
{
    // The substitute also guarantees at least one piece, since GASession::Send returns without any
    // report when a list is empty.
    const QString field = text.isEmpty() ? QStringLiteral("Undefined") : text;
    std::vector<std::string> pieces;
    pieces.reserve(static_cast<size_t>(field.size()));
    for (int i = 0; i < field.size(); ++i)
    {
        // A surrogate pair is one character: encoded apart, each half would become "?".
        const int units =
            field.at(i).isHighSurrogate() && i + 1 < field.size() && field.at(i + 1).isLowSurrogate() ? 2 : 1;
        // Each piece holds a whole character, so FillDimensions can cut between pieces without
        // splitting a percent sequence. "é b" gives "%C3%A9", "%20" and "b".
        pieces.push_back(QUrl::toPercentEncoding(field.mid(i, units)).toStdString());
        // The loop adds one itself, so a pair moves on by two units in all.
        i += units - 1;
    }
    return pieces;
}

void FeedbackManager::SetLastCode(IHttpRequest::ReturnCode code)
{
    m_last_code = code;
    emit lastMessageChanged();
}

void FeedbackManager::sendFeedback()
{
    if (m_title.isEmpty() && m_text.isEmpty())
        return;
    // Oversized fields and a missing settings object fail at once; the fields stay for the user to mend.
    if (m_p_settings == nullptr || remainingEmailSize(m_email) < 0 || remainingTitleSize(m_title) < 0 ||
        remainingTextSize(m_text) < 0)
    {
        SetLastCode(IHttpRequest::OtherError);
        return;
    }
    SendValues values{EncodeField(m_email), EncodeField(m_title), EncodeField(m_text),
                      m_p_settings->GAClientID().toStdString(), m_p_settings->zovSubnets().toStdString()};
    // The session's machine facts need the screen, which only the GUI thread may read.
    WebServices::CacheScreenFacts();

    std::shared_ptr<ErrorReporter> reporter = ErrorReporter::Make();
    // The reporter emits on a sending thread while this object lives on the GUI thread, so Qt
    // queues the call and the slot runs here.
    connect(reporter.get(), SIGNAL(messageReceived(IHttpRequest::ReturnCode)), this,
            SLOT(feedbackSent(IHttpRequest::ReturnCode)));
    // This reference keeps the reporter alive until its signal is delivered, so feedbackSent can
    // match it with sender().
    m_reporters.push_back(reporter);
    m_is_sending = true;
    emit isSendingChanged(true);
    try
    {
        SendFeedback(std::move(values), std::move(reporter));
    }
    catch (const std::system_error&)
    {
        // No thread to send with: this send ends here as a failure.
        m_reporters.pop_back();
        // Earlier sends may still be waiting for their outcome, in which case the form goes on
        // showing a send in progress.
        m_is_sending = !m_reporters.empty();
        emit isSendingChanged(m_is_sending);
        SetLastCode(IHttpRequest::OtherError);
        return;
    }
    m_p_settings->setFeedbackEmail(m_email);
    // The fields empty once the thread has started, not when the outcome arrives; the thread has
    // its own copies. The setters are used so that the form is told.
    setTitle(QString());
    setText(QString());
}

void FeedbackManager::SendFeedback(SendValues&& values, std::shared_ptr<ErrorReporter>&& reporter)
{
    m_threads.Start([this, values = std::move(values), reporter = std::move(reporter)]
                    { ThreadFunc(values, reporter); });
}

void FeedbackManager::ThreadFunc(const SendValues& values, const std::shared_ptr<ErrorReporter>& reporter)
{
    // Sends take turns here, because Init rewrites the session fields that Send reads. The posts
    // run on the session's own thread, so the mutex is not held for them.
    std::lock_guard<std::mutex> lock(m_mutex);
    try
    {
        if (!m_session)
            m_session = std::make_unique<GASession>();
        m_session->Init(OS_UTILS::GetExecutableDirectory(), m_app_index, values.subnets, values.clientId);
        m_session->Send(values.email, values.title, values.text, reporter);
    }
    catch (...)
    {
        // An exception leaving the thread would end the program, and without a report the form
        // would go on showing a send in progress.
        reporter->Report(IHttpRequest::OtherError);
    }
}

void FeedbackManager::feedbackSent(IHttpRequest::ReturnCode code)
{
    if (m_reporters.empty())
        return;
    // The reporter that sent the outcome; the oldest when the slot is called directly.
    auto it = std::find_if(m_reporters.begin(), m_reporters.end(),
                           [this](const std::shared_ptr<ErrorReporter>& reporter)
                           { return reporter.get() == sender(); });
    if (it == m_reporters.end())
        it = m_reporters.begin();
    // This copy keeps the reporter alive after the erase, which may drop the last other reference,
    // so that it can still be disconnected.
    const std::shared_ptr<ErrorReporter> reporter = *it;
    m_reporters.erase(it);
    disconnect(reporter.get(), SIGNAL(messageReceived(IHttpRequest::ReturnCode)), this,
               SLOT(feedbackSent(IHttpRequest::ReturnCode)));
    m_is_sending = false;
    m_last_code = code;
    emit isSendingChanged(false);
    emit lastMessageChanged();
}
} // namespace ZOV
