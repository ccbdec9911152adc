/*
 * Drives ZOV::FeedbackManager from C++ and through QML bindings, mostly with a scripted request
 * class in place of real HTTP. The fixture points the process-wide service settings at loopback,
 * installs the request factory and builds a manager on settings in a temporary folder; TearDown
 * undoes this in an order that matters. Posts run on sender threads and their outcome reaches the
 * manager through this thread's event loop, so tests start a send and then pump events until
 * isSending drops. The last tests talk to a local HTTPS server instead.
 */
#include "Utils/WebServices/FeedbackManager.h"

#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"
#include "WebServicesFixtures.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Request objects whose every post ends with the chosen code; the bodies are kept.
struct Scripted
{
    // The code under test creates the request objects through the factory and the tests get no
    // pointer to them, so the script and the record have to be static.
    static std::mutex mutex;
    static IHttpRequest::ReturnCode code;
    static std::vector<std::string> bodies;
};
std::mutex Scripted::mutex;
IHttpRequest::ReturnCode Scripted::code = IHttpRequest::Success;
std::vector<std::string> Scripted::bodies;

struct ScriptedRequest : DefaultHttpRequest
{
    // The base class's Post is not called, so nothing goes out; the body is kept for the test to
    // read later from its own thread.
    void Post(std::string, std::string body, unsigned) override
    {
        std::lock_guard<std::mutex> lock(Scripted::mutex);
        Scripted::bodies.push_back(body);
    }
    ReturnCode GetReturnCode() override
    {
        std::lock_guard<std::mutex> lock(Scripted::mutex);
        return Scripted::code;
    }
};

// Polls the condition and runs this thread's events between the polls. The condition is looked at
// before the clock, so one that already holds succeeds without any event being processed. False
// means that the limit has passed.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = Clock::now() + limit;
    while (!condition())
    {
        if (Clock::now() > deadline)
            return false;
        // Calls queued from a sender thread run only when this thread processes events. With a
        // plain sleep here the outcome of a send would not arrive and the wait would run to its
        // limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class FeedbackManagerTest : public testing::Test
{
protected:
    // The factory and the service settings are in place before the manager exists, so there is no
    // moment in which it could use the real ones.
    void SetUp() override
    {
        ZovTest::IsolateNetwork();
        // Whatever a test does, hits never leave the machine.
        WebServices::ServiceSettings loopback = saved;
        loopback.collectionHost = "127.0.0.1:9";
        WebServices::SetServiceSettings(loopback);
        Scripted::code = IHttpRequest::Success;
        Scripted::bodies.clear();
        HttpRequestFactory = []() -> IHttpRequest*
        {
            return new ScriptedRequest();
        };
        // The folder is new for each test, so an e-mail stored by one test is not seen by the
        // next.
        settings = std::make_unique<ZovTest::TestSettings>(QString::fromStdString(folder.Path()));
        // The manager gets a plain pointer to the settings and does not own them. They have to
        // outlive it, which is why the member settings is declared before feedback: members are
        // destroyed in reverse order.
        feedback = std::make_unique<ZOV::FeedbackManager>(settings.get(), 2);
    }
    void TearDown() override
    {
        // The manager goes first, while the test factory and the loopback host still apply, so a
        // send left over from the test can't pick up the default ones. A test that has already
        // reset the manager does no harm here: resetting an empty pointer does nothing.
        feedback.reset();
        HttpRequestFactory = &CreateDefaultHttpRequest;
        WebServices::SetServiceSettings(saved);
        // Reporters whose last reference went on a sender thread are deleted on this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns a copy made under the lock, so the caller can inspect it while a sender thread is
    // still adding bodies.
    std::vector<std::string> Bodies()
    {
        std::lock_guard<std::mutex> lock(Scripted::mutex);
        return Scripted::bodies;
    }

    // Counts on sendFeedback setting isSending before it returns; otherwise the wait would end at
    // once. ASSERT_TRUE leaves this helper but not the test that called it, so after a timeout the
    // test goes on and its later checks may fail too.
    void SendAndWait()
    {
        feedback->sendFeedback();
        ASSERT_TRUE(WaitUntil([&] { return !feedback->isSending(); }));
    }

    // Initialised when the fixture object is constructed, thus before SetUp replaces the settings,
    // so it holds the values to put back.
    const WebServices::ServiceSettings saved = WebServices::GetServiceSettings();
    ZovTest::TempDir folder;
    std::unique_ptr<ZovTest::TestSettings> settings;
    std::unique_ptr<ZOV::FeedbackManager> feedback;
};

// A reporter is a QObject held by shared pointers on several threads. When the last pointer goes
// on a foreign thread, the deletion has to be handed to the thread the object lives on; on its own
// thread it happens directly.
TEST(ErrorReporterTest, DeletedOnItsOwnThreadWhoeverDropsItLast)
{
    std::shared_ptr<ZOV::ErrorReporter> reporter = ZOV::ErrorReporter::Make();
    // The meta-object lookup by interface name has to give the address of the interface part,
    // which may differ from that of the object, hence the cast on the other side.
    EXPECT_EQ(reporter->qt_metacast("UsageStatsGA::IErrorReporter"),
              static_cast<UsageStatsGA::IErrorReporter*>(reporter.get()));
    // A default thread id belongs to no thread and so stands for "not deleted yet".
    std::thread::id deletedOn;
    // No receiver object is given, so the lambda runs directly on the thread that executes the
    // destructor, and that is the thread to be recorded.
    QObject::connect(reporter.get(), &QObject::destroyed, [&] { deletedOn = std::this_thread::get_id(); });
    // The pointer is moved into the lambda, which leaves the new thread with the last reference.
    // The lambda is mutable because reset changes its captured copy.
    std::thread sender([held = std::move(reporter)]() mutable { held.reset(); });
    sender.join();
    EXPECT_EQ(deletedOn, std::thread::id()) << "not on the sender's thread";
    // The deletion is waiting as a DeferredDelete event; it is asked for by type, and this call
    // runs it on the current thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deletedOn, std::this_thread::get_id());

    // Dropped on its own thread, it goes at once.
    reporter = ZOV::ErrorReporter::Make();
    bool deleted = false;
    QObject::connect(reporter.get(), &QObject::destroyed, [&] { deleted = true; });
    reporter.reset();
    EXPECT_TRUE(deleted);
}

TEST_F(FeedbackManagerTest, QmlSeesTheRoomLeftAndTheLimits)
{
    QQmlEngine engine;
    // Has to come before create(): the bindings look up "feedback" as soon as the object is built.
    engine.rootContext()->setContextProperty("feedback", feedback.get());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property int emptyTitle: feedback.remainingTitleSize("")
            property int blankTitle: feedback.remainingTitleSize(" ".repeat(100))
            property int email: feedback.remainingEmailSize("a.b-c_d~e@example.com")
            property int emoji: feedback.remainingTextSize("\uD83D\uDE00")
            property int maxEmail: feedback.maxEmailSize
            property int maxTitle: feedback.maxTitleSize
            property int maxText: feedback.maxTextSize
            property string message: feedback.lastMessage
            property bool error: feedback.isLastStatusError
            property bool sending: feedback.isSending
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // Sizes count percent-encoded characters. A blank becomes %20, so 100 blanks take 300 of 284
    // and leave -16: the room left may be negative and is not cut off at zero.
    EXPECT_EQ(root->property("emptyTitle").toInt(), 284);
    EXPECT_EQ(root->property("blankTitle").toInt(), -16);
    // In the address the @ becomes %40 while . - _ ~ stay as they are: 9 + 3 + 11 = 23.
    EXPECT_EQ(root->property("email").toInt(), 150 - 23);
    // The surrogate pair is one character of four UTF-8 bytes, each written as three characters:
    // 12.
    EXPECT_EQ(root->property("emoji").toInt(), 24576 - 12);
    EXPECT_EQ(root->property("maxEmail").toInt(), 150);
    EXPECT_EQ(root->property("maxTitle").toInt(), 284);
    EXPECT_EQ(root->property("maxText").toInt(), 24576);
    // Before any send the message is already the success text, with no error set.
    EXPECT_EQ(root->property("message").toString(), "Feedback has been sent successfully.");
    EXPECT_FALSE(root->property("error").toBool());
    EXPECT_FALSE(root->property("sending").toBool());
}

TEST_F(FeedbackManagerTest, EachOutcomeBecomesItsMessageInQml)
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("feedback", feedback.get());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property string message: feedback.lastMessage
            property bool error: feedback.isLastStatusError
            function send(title) { feedback.title = title; feedback.sendFeedback(); }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();

    struct Case
    {
        IHttpRequest::ReturnCode code;
        const char* message;
    };
    // A timeout comes first because the success text is also the initial one: starting with
    // Success would not show that anything had changed. TLS and other errors share the general
    // message.
    const std::vector<Case> cases = {
        {IHttpRequest::TimeoutError, "Connection timed out."},
        {IHttpRequest::Success, "Feedback has been sent successfully."},
        {IHttpRequest::ProxyError, "Connection to proxy failed."},
        {IHttpRequest::ConnectionError, "Connection to host failed."},
        {IHttpRequest::TlsError, "Attempt to send feedback failed."},
        {IHttpRequest::OtherError, "Attempt to send feedback failed."},
    };
    for (const Case& c : cases)
    {
        Scripted::code = c.code;
        QMetaObject::invokeMethod(root.get(), "send", Q_ARG(QVariant, QVariant(QStringLiteral("title"))));
        // Holds however fast the post is, since the outcome is taken in only when this thread
        // processes events, which WaitUntil starts to do.
        ASSERT_TRUE(feedback->isSending());
        ASSERT_TRUE(WaitUntil([&] { return !feedback->isSending(); })) << c.message;
        // Read from the QML object and not from the manager: its binding has the new text only if
        // the change was signalled.
        EXPECT_EQ(root->property("message").toString().toStdString(), c.message);
        EXPECT_EQ(root->property("error").toBool(), c.code != IHttpRequest::Success) << c.message;
    }
}

TEST_F(FeedbackManagerTest, SendClearsTitleAndTextAndKeepsTheEmail)
{
    feedback->setEmail("me@example.com");
    feedback->setTitle("Crash");
    feedback->setText("It crashed \xF0\x9F\x98\x80");
    // The spies are created after the fields are filled, so they count just the changes made by
    // the send.
    QSignalSpy titles(feedback.get(), &ZOV::FeedbackManager::titleChanged);
    QSignalSpy texts(feedback.get(), &ZOV::FeedbackManager::textChanged);
    QSignalSpy sending(feedback.get(), &ZOV::FeedbackManager::isSendingChanged);
    feedback->sendFeedback();
    EXPECT_TRUE(feedback->isSending());
    EXPECT_EQ(feedback->title(), "");
    EXPECT_EQ(feedback->text(), "");
    EXPECT_EQ(feedback->email(), "me@example.com");
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(texts.count(), 1);
    // One signal so far, carrying true; the one for the end of the send can't have come, as no
    // events have been processed since.
    ASSERT_EQ(sending.count(), 1);
    EXPECT_TRUE(sending.at(0).at(0).toBool());
    // The e-mail is read back from the file through a second settings object, so pending writes
    // have to reach the file first.
    settings->Sync();
    QSettings identity(ZovTest::TestSettings::IdentityFile(QString::fromStdString(folder.Path())),
                       QSettings::IniFormat);
    EXPECT_EQ(identity.value("Feedback/Email").toString(), "me@example.com");

    ASSERT_TRUE(WaitUntil([&] { return !feedback->isSending(); }));
    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    // FormValue gives the value as it was sent, still percent-encoded.
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd1"), "me%40example.com");
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd2"), "End:Crash");
    // One character, one piece: the emoji keeps its four bytes.
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd4"), "It%20crashed%20%F0%9F%98%80");
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cid"), "client-0");
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "an"), "ZovVigilo");
}

// GASession::Send drops a send with an empty field and reports nothing. The substitute word for a
// missing e-mail or text lets such feedback go out and come to an outcome.
TEST_F(FeedbackManagerTest, MissingFieldsAreSentAsUndefined)
{
    feedback->setTitle("Only a title");
    SendAndWait();
    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd1"), "Undefined");
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd4"), "Undefined");
    EXPECT_EQ(ZovTest::FormValue(bodies[0], "cd2"), "End:Only%20a%20title");
}

TEST_F(FeedbackManagerTest, NothingToSendAndRepeatedValuesSignalNothing)
{
    feedback->setEmail("me@example.com");
    // Created after the first setEmail, so a count of 0 means that setting the same value again
    // was silent.
    QSignalSpy emails(feedback.get(), &ZOV::FeedbackManager::emailChanged);
    QSignalSpy sending(feedback.get(), &ZOV::FeedbackManager::isSendingChanged);
    QSignalSpy messages(feedback.get(), &ZOV::FeedbackManager::lastMessageChanged);
    feedback->setEmail("me@example.com");
    // An e-mail alone is no feedback: with title and text empty this returns without a send, a
    // message or a post.
    feedback->sendFeedback();
    // No send pending: an outcome called in from QML changes nothing.
    feedback->feedbackSent(IHttpRequest::TimeoutError);
    EXPECT_EQ(emails.count(), 0);
    EXPECT_EQ(sending.count(), 0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(feedback->isLastStatusError());
    EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeedbackManagerTest, OversizedFieldsAreRefusedBeforeSending)
{
    struct Case
    {
        const char* name;
        QString email, title, text;
    };
    // Each row exceeds one limit in encoded size: 51 @ make 153 of 150, 95 blanks make 285 of 284,
    // and 24577 plain letters are one above 24576.
    const std::vector<Case> cases = {
        {"e-mail", QString(51, '@'), "t", ""},
        {"title", "", QString(95, ' '), ""},
        {"text", "", "t", QString(24577, 'x')},
    };
    for (const Case& c : cases)
    {
        // All three fields are set in each round because a refused send leaves them as they were,
        // and the oversized one would spoil the next row.
        feedback->setEmail(c.email);
        feedback->setTitle(c.title);
        feedback->setText(c.text);
        QSignalSpy messages(feedback.get(), &ZOV::FeedbackManager::lastMessageChanged);
        feedback->sendFeedback();
        EXPECT_FALSE(feedback->isSending()) << c.name;
        // The refusal is known when sendFeedback returns, without waiting. It is signalled in each
        // round, though the text is the same as in the round before.
        EXPECT_EQ(messages.count(), 1) << c.name;
        EXPECT_EQ(feedback->lastMessage(), "Attempt to send feedback failed.") << c.name;
        EXPECT_EQ(feedback->title(), c.title) << c.name << ": the user may shorten it";
    }
    EXPECT_TRUE(Bodies().empty());

    // At the limits exactly, it goes.
    feedback->setEmail(QString(50, '@'));
    // Exact fits: 50 times 3 is 150 for the e-mail, 94 times 3 plus 2 is 284 for the title.
    feedback->setTitle(QString(94, ' ') + "ab");
    feedback->setText(QString(24576, 'x'));
    SendAndWait();
    EXPECT_FALSE(feedback->isLastStatusError());
    // A hit carries at most 15 dimensions of 150 pieces, 2250 in all, so 24576 letters need at
    // least 11 hits.
    EXPECT_GT(Bodies().size(), 10u);
}

TEST_F(FeedbackManagerTest, SendsQueueUpAndEachOutcomeClosesOne)
{
    QSignalSpy messages(feedback.get(), &ZOV::FeedbackManager::lastMessageChanged);
    Scripted::code = IHttpRequest::TlsError;
    feedback->setTitle("first");
    feedback->sendFeedback();
    feedback->setTitle("second");
    feedback->sendFeedback();
    // Waits for two messages and not for isSending, to show that the sends end separately, each
    // with its own outcome.
    ASSERT_TRUE(WaitUntil([&] { return messages.count() == 2; }));
    EXPECT_EQ(Bodies().size(), 2u);
    EXPECT_FALSE(feedback->isSending());
    // Both outcomes have closed their sends: a third finds nothing pending.
    feedback->feedbackSent(IHttpRequest::Success);
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(feedback->lastMessage(), "Attempt to send feedback failed.");
}

// Host information that fails while the session is initialised.
class ThrowingHostInfo : public INetworkHostInfo
{
public:
    std::string GetDomainName(std::string) override { return {}; }
    std::vector<std::string> GetLocalAddresses() override { throw std::runtime_error("no interfaces"); }
};

// Three failures on the way to a post: the session's initialisation throws, the factory returns
// null, and the factory throws. Each has to become an ordinary outcome, since an exception leaving
// a thread's function would end the whole process.
TEST_F(FeedbackManagerTest, FailuresOnTheSendingThreadsAreReportedAsFailures)
{
    SetNetworkHostInfo(std::make_unique<ThrowingHostInfo>());
    feedback->setTitle("Title");
    SendAndWait();
    EXPECT_EQ(feedback->lastMessage(), "Attempt to send feedback failed.");
    EXPECT_TRUE(Bodies().empty());

    // Replaces the throwing host information again, so the next failure can come only from the
    // factory.
    ZovTest::IsolateNetwork();
    HttpRequestFactory = []() -> IHttpRequest*
    {
        return nullptr;
    };
    feedback->setTitle("Title");
    SendAndWait();
    EXPECT_EQ(feedback->lastMessage(), "Attempt to send feedback failed.");
    HttpRequestFactory = []() -> IHttpRequest*
    {
        throw std::bad_alloc();
    };
    Scripted::code = IHttpRequest::Success;
    feedback->setTitle("Title");
    SendAndWait();
    EXPECT_EQ(feedback->lastMessage(), "Attempt to send feedback failed.");
}

TEST_F(FeedbackManagerTest, EndToEndAgainstTheLocalHttpsServer)
{
    ZovTest::HttpsTestServer server;
    ZovTest::LocalCollection collection(server);
    feedback->setEmail("me@example.com");
    feedback->setTitle("Title");
    // More than the 2250 pieces a hit can hold, so the text goes out as a numbered hit and a
    // closing one.
    feedback->setText(QString(3000, 'x'));
    SendAndWait();
    EXPECT_EQ(feedback->lastMessage(), "Feedback has been sent successfully.");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(ZovTest::FormValue(ZovTest::RequestBody(requests[0]), "cd2"), "001:Title");
    EXPECT_EQ(ZovTest::FormValue(ZovTest::RequestBody(requests[1]), "cd2"), "End:Title");
}

TEST_F(FeedbackManagerTest, NothingListeningIsAConnectionFailure)
{
    // Starting a server and letting it go at the end of the block yields a port on which it no
    // longer listens.
    int port = 0;
    {
        ZovTest::HttpsTestServer gone;
        port = gone.Port();
    }
    ZovTest::HttpsTestServer placeholder;
    ZovTest::LocalCollection collection(placeholder);
    // Taken after LocalCollection has made its changes, so everything but the host stays as it is
    // for a working server.
    WebServices::ServiceSettings closed = WebServices::GetServiceSettings();
    closed.collectionHost = "127.0.0.1:" + std::to_string(port);
    WebServices::SetServiceSettings(closed);
    feedback->setTitle("Title");
    SendAndWait();
    EXPECT_EQ(feedback->lastMessage(), "Connection to host failed.");
    EXPECT_TRUE(feedback->isLastStatusError());
}

TEST_F(FeedbackManagerTest, DestroyedWhileASendIsInFlight)
{
    ZovTest::ServerOptions options;
    options.mode = ZovTest::ServerMode::Silent;
    ZovTest::HttpsTestServer server(options);
    ZovTest::LocalCollection collection(server);
    feedback->setTitle("Title");
    feedback->setText(QString(3000, 'x'));
    feedback->sendFeedback();
    feedback->setTitle("Again");
    feedback->sendFeedback();
    // Gives the first post time to get under way; otherwise the reset could find nothing in flight
    // to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = Clock::now();
    feedback.reset();
    // The post in flight is waited for (its 5 s limit at most); the rest of the series is dropped.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(12));
    // Runs whatever the sender threads had still queued for this thread; nothing of it may touch
    // the destroyed manager.
    QCoreApplication::processEvents();
}
} // namespace
