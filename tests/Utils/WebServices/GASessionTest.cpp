/*
 * Checks how a GASession turns feedback into hits and posts them. E-mail, title and text come as
 * vectors of percent-encoded pieces, one per character, so a cut between two pieces can't split an
 * escape. Init fills in the session's facts and has to run first; MakeHits spreads the pieces over
 * numbered hits, BuildPayload writes a hit as a request body, and Send posts the bodies in order
 * and gives one code to the reporter. Tests that replace the global request factory put the
 * default back themselves.
 */
#include "Utils/WebServices/GASession.h"

#include "TempDir.h"
#include "WebServicesFixtures.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
using UsageStatsGA::BuildPayload;
using UsageStatsGA::GAHit;

// The count is in characters, however long the encoded piece is: 150 pieces of "%20" are 150
// characters but 450 bytes.
std::vector<std::string> Pieces(size_t count, const std::string& piece)
{
    return std::vector<std::string>(count, piece);
}

std::string Joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

// A session as Init leaves it on a machine outside the internal network.
void InitOutsideInternalNetwork(GASession& session)
{
    // Has to precede Init, which reads the host's addresses to decide whether it is inside the
    // internal network.
    ZovTest::IsolateNetwork();
    // The folder doesn't exist, so no app.config is found. The 2 selects the application name,
    // ZovVigilo here; further down 4 gives Ombrel and 1 gives Quillet.
    session.Init("/nonexistent/", 2, "10.", "0b5c6d40-0000-4000-8000-000000000001");
}

TEST(GAPayloadTest, ParametersInKeyOrderThenDimensionsThenTime)
{
    GAHit hit;
    // The keys are set out of order on purpose: the payload has to sort them.
    hit.m_parameters[16] = "1920x1080";
    hit.m_parameters[2] = "UA-1";
    hit.m_parameters[7] = "";
    // A key without a parameter name of its own: its value must not show up in the payload.
    hit.m_parameters[3] = "ignored";
    hit.m_dimensions[20] = "1585397060";
    hit.m_dimensions[1] = "a b";
    // An empty dimension is left out, while the empty parameter 7 is still written as "an=". This
    // is why MakeHits puts a blank into unused dimensions.
    hit.m_dimensions[5] = "";
    const std::string payload = BuildPayload(hit);
    // The time at the end changes from run to run, so a pattern is matched in place of a fixed
    // string.
    const std::regex form(R"(v=1&tid=UA-1&an=&aip=1&sr=1920x1080&cd1=a%20b&cd20=1585397060)"
                          R"(&z=\d{4}-\d\d-\d\d%20\d\d%3A\d\d%3A\d\d)");
    EXPECT_TRUE(std::regex_match(payload, form)) << payload;
}

TEST(GAPayloadTest, PercentEncodingKeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(UsageStatsGA::PercentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(UsageStatsGA::PercentEncode("Debian GNU/Linux 12 (bookworm)"),
              "Debian%20GNU%2FLinux%2012%20%28bookworm%29");
    EXPECT_EQ(UsageStatsGA::PercentEncode("a&b=c"), "a%26b%3Dc");
    // Encoding works on bytes: one character of four bytes becomes 12 characters.
    EXPECT_EQ(UsageStatsGA::PercentEncode("\xF0\x9F\x98\x80"), "%F0%9F%98%80");
}

TEST(GAPayloadTest, TimeTextIsUtcInOneFormatWhateverTheLocale)
{
    const std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    const char* const previous = std::setlocale(LC_ALL, nullptr);
    // The text returned by setlocale may be overwritten by the next call, so it is copied before
    // the loop changes the locale.
    const std::string saved = previous != nullptr ? previous : "C";
    for (const char* locale : {"C", "de_DE.UTF-8", "ja_JP.UTF-8", "ar_SA.UTF-8"})
    {
        // A locale that is not installed is skipped, so on a small system the test may cover
        // little more than "C".
        if (std::setlocale(LC_ALL, locale) == nullptr)
            continue;
        const std::string text = UsageStatsGA::TimeText();
        EXPECT_TRUE(std::regex_match(text, format)) << locale << ": " << text;
    }
    // The locale belongs to the whole process and would otherwise leak into later tests.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(GAPackingTest, ShortTextMakesOneHitWithTheEndTitle)
{
    GASession session;
    InitOutsideInternalNetwork(session);
    // The pieces of a field are simply joined: "me", "%40" and "x" become "me%40x".
    const std::vector<GAHit> hits = session.MakeHits({"me", "%40", "x"}, {"T", "i"}, {"h", "i"});
    ASSERT_EQ(hits.size(), 1u);
    const GAHit& hit = hits[0];
    EXPECT_EQ(hit.m_dimensions.at(1), "me%40x");
    EXPECT_EQ(hit.m_dimensions.at(2), "End:Ti");
    // Dimension 3 takes what a long title leaves over. Here there is nothing, so it holds the
    // placeholder.
    EXPECT_EQ(hit.m_dimensions.at(3), " ");
    EXPECT_EQ(hit.m_dimensions.at(4), "hi");
    for (int key = 5; key <= 18; ++key)
        EXPECT_EQ(hit.m_dimensions.at(key), " ") << key;
    // Dimensions hold text that is already encoded. BuildPayload turns blanks into %20 but leaves
    // existing escapes alone, so the value isn't encoded twice.
    EXPECT_EQ(hit.m_dimensions.at(19), UsageStatsGA::PercentEncode(session.m_os_name));
    EXPECT_EQ(hit.m_dimensions.at(20), "1585397060");
    const std::string payload = BuildPayload(hit);
    // The placeholders reach the payload as %20, three bytes each, which count towards the size
    // limit.
    EXPECT_NE(payload.find("&cd5=%20&cd6=%20"), std::string::npos);
    EXPECT_EQ(ZovTest::FormValue(payload, "t"), "event");
    EXPECT_EQ(ZovTest::FormValue(payload, "an"), "ZovVigilo");
    EXPECT_EQ(ZovTest::FormValue(payload, "av"), "20.1");
    EXPECT_EQ(ZovTest::FormValue(payload, "tid"), "UA-52361407-26");
    EXPECT_EQ(ZovTest::FormValue(payload, "cid"), "0b5c6d40-0000-4000-8000-000000000001");
}

TEST(GAPackingTest, LongTextIsSpreadOverNumberedHitsWithoutLoss)
{
    GASession session;
    InitOutsideInternalNetwork(session);
    const std::vector<std::string> email = Pieces(20, "e");
    const std::vector<std::string> title = Pieces(200, "t");
    std::vector<std::string> text;
    // Pieces of six bytes and of one are mixed, so a split made by bytes and not by pieces would
    // show up as damaged text.
    for (size_t i = 0; i < 1300; ++i)
        text.push_back(i % 3 == 0 ? "%C3%A9" : "a");
    const std::vector<GAHit> hits = session.MakeHits(email, title, text);
    ASSERT_EQ(hits.size(), 3u);

    // Gathers the text from dimensions 4 to 18 of all hits in order. Being equal to the input
    // shows that no piece was lost, repeated or moved.
    std::string carried;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const GAHit& hit = hits[i];
        // Both kinds of prefix are four characters long, so the title has the same room in each
        // hit: 150 - 4 = 146 pieces, and 200 - 146 = 54 are left for dimension 3.
        const std::string prefix = i + 1 < hits.size() ? "00" + std::to_string(i + 1) + ":" : "End:";
        // A numbered title holds its prefix and 146 pieces, the rest goes to dimension 3.
        EXPECT_EQ(hit.m_dimensions.at(2), prefix + std::string(146, 't')) << i;
        EXPECT_EQ(hit.m_dimensions.at(3), std::string(54, 't')) << i;
        // E-mail and title are repeated in each hit; only the text is divided.
        EXPECT_EQ(hit.m_dimensions.at(1), std::string(20, 'e')) << i;
        EXPECT_EQ(hit.m_dimensions.at(20), "1585397060") << i;
        EXPECT_LT(BuildPayload(hit).size(), UsageStatsGA::MaxPayloadSize) << i;
        for (int key = 4; key <= 18; ++key)
        {
            const std::string& value = hit.m_dimensions.at(key);
            if (value != " ")
                carried += value;
        }
    }
    EXPECT_EQ(carried, Joined(text));
    // A text dimension without prefix holds at most 150 pieces.
    EXPECT_EQ(hits[0].m_dimensions.at(4), Joined(std::vector<std::string>(text.begin(), text.begin() + 150)));
}

TEST(GAPackingTest, EveryFullHitStopsRightAtTheLimits)
{
    GASession session;
    InitOutsideInternalNetwork(session);
    // Pieces of 1, 3, 6 and 12 bytes stop at different distances from the limit, and short ones
    // may fill the dimensions before the payload is full.
    for (const std::string piece : {"a", "%20", "%C3%A9", "%F0%9F%98%80"})
    {
        const std::vector<std::string> text = Pieces(3000, piece);
        const std::vector<GAHit> hits = session.MakeHits(Pieces(150, "e"), Pieces(284, "t"), text);
        // At least two hits, or the check for a full hit below would not run at all.
        ASSERT_GE(hits.size(), 2u) << piece;
        size_t carried = 0;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            const size_t length = BuildPayload(hits[i]).size();
            EXPECT_LT(length, UsageStatsGA::MaxPayloadSize) << piece << " hit " << i;
            size_t inHit = 0;
            bool placeholderLeft = false;
            for (int key = 4; key <= 18; ++key)
            {
                const std::string& value = hits[i].m_dimensions.at(key);
                // Pieces are encoded, so a lone blank can't be text: a real blank would be "%20".
                if (value == " ")
                    placeholderLeft = true;
                else
                    inHit += value.size() / piece.size();
            }
            carried += inHit;
            // A hit that is not the last is full: one more piece, appended or in place of a placeholder,
            // would reach the limit, or every dimension holds its 150.
            if (i + 1 < hits.size())
            {
                // Appending a piece adds its own length. Putting it in place of a placeholder
                // first frees the three bytes of %20, hence length - 3 + piece.size(). A hit that
                // could still take a piece either way was closed too early.
                const bool payloadFull =
                    length + piece.size() >= UsageStatsGA::MaxPayloadSize ||
                    (placeholderLeft && length - 3 + piece.size() >= UsageStatsGA::MaxPayloadSize);
                EXPECT_TRUE(payloadFull || inHit == 15u * 150u) << piece << " hit " << i << ": " << length;
            }
        }
        EXPECT_EQ(carried, text.size()) << piece;
    }
}

TEST(GAPackingTest, MaximalFeedbackPacks)
{
    GASession session;
    InitOutsideInternalNetwork(session);
    // 150, 284 and 24576 encoded bytes: the presenter's limits.
    const std::vector<GAHit> hits =
        session.MakeHits(Pieces(50, "%40"), Pieces(284 / 3, "%20"), Pieces(24576 / 12, "%F0%9F%98%80"));
    // The title here is 94 whole escapes, 282 bytes, and the text 2048 characters of 12 bytes.
    ASSERT_FALSE(hits.empty());
    for (const GAHit& hit : hits)
        EXPECT_LT(BuildPayload(hit).size(), UsageStatsGA::MaxPayloadSize);
    // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the title begins with "End:".
    EXPECT_EQ(hits.back().m_dimensions.at(2).rfind("End:", 0), 0u);
}

TEST(GAPackingTest, NoRoomForTextFailsInsteadOfLoopingForEver)
{
    GASession session;
    InitOutsideInternalNetwork(session);
    // A 1800-byte e-mail and a long title leave a hit no room for a single piece of text.
    const std::vector<std::string> email = Pieces(150, "%F0%9F%98%80");
    const std::vector<std::string> title = Pieces(300, "%F0%9F%98%80");
    // An empty list is how MakeHits says that it can't pack: e-mail and title go into each hit, so
    // a further hit would have no more room than the first.
    EXPECT_TRUE(session.MakeHits(email, title, {"x"}).empty());

    int requests = 0;
    // The factory lambda captures nothing and reaches the local counter through this static
    // pointer. The default factory is back before the counter goes out of scope.
    static int* s_requests = nullptr;
    s_requests = &requests;
    HttpRequestFactory = []() -> IHttpRequest*
    {
        ++*s_requests;
        return new DefaultHttpRequest();
    };
    auto reporter = std::make_shared<ZovTest::RecordingReporter>();
    session.Send(email, title, {"x"}, reporter);
    HttpRequestFactory = &CreateDefaultHttpRequest;
    // Read without waiting: the failure has been reported by the time Send returns, and no request
    // object was created for it.
    EXPECT_EQ(reporter->Codes(), std::vector<IHttpRequest::ReturnCode>{IHttpRequest::OtherError});
    EXPECT_EQ(requests, 0);
    // A send that failed before it started must not leave the session marked as busy.
    EXPECT_FALSE(session.m_in_progress);
}

// Request objects that fail every post with a connection error and count the posts.
std::atomic<int> s_failingPosts{0};
struct FailingRequest : DefaultHttpRequest
{
    // Posts are counted on the sending thread and read by the test, hence the atomic counter.
    void Post(std::string, std::string, unsigned) override { ++s_failingPosts; }
    ReturnCode GetReturnCode() override { return ConnectionError; }
};

TEST(GASendTest, HitsArePostedInOrderToTheCollectionEndpoint)
{
    ZovTest::HttpsTestServer server;
    ZovTest::LocalCollection collection(server);
    GASession session;
    InitOutsideInternalNetwork(session);
    auto reporter = std::make_shared<ZovTest::RecordingReporter>();
    // By count alone 4000 pieces would fit into two hits of 2250; the payload limit makes it
    // three.
    session.Send(Pieces(10, "e"), Pieces(5, "t"), Pieces(4000, "a"), reporter);
    const auto codes = reporter->Wait();
    // Wait gives nothing if no code arrives in time, so this has to stand before the result is
    // dereferenced.
    ASSERT_TRUE(codes);
    // One code for the whole series of three hits, not one for each.
    EXPECT_EQ(*codes, std::vector<IHttpRequest::ReturnCode>{IHttpRequest::Success});

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const char* const titles[] = {"001:ttttt", "002:ttttt", "End:ttttt"};
    for (size_t i = 0; i < requests.size(); ++i)
    {
        EXPECT_EQ(requests[i].rfind("POST /collect HTTP/1.1\r\n", 0), 0u);
        const std::string body = ZovTest::RequestBody(requests[i]);
        EXPECT_EQ(body.rfind("v=1&tid=UA-52361407-26&cid=0b5c6d40-0000-4000-8000-000000000001&t=event", 0),
                  0u);
        EXPECT_EQ(ZovTest::FormValue(body, "cd2"), titles[i]);
        EXPECT_EQ(ZovTest::FormValue(body, "cd1"), "eeeeeeeeee");
        EXPECT_EQ(ZovTest::FormValue(body, "cd20"), "1585397060");
        EXPECT_EQ(ZovTest::FormValue(body, "cd19"), UsageStatsGA::PercentEncode(session.m_os_name));
        EXPECT_EQ(ZovTest::FormValue(body, "ec"), "runtime");
    }
}

// The text makes three hits, but the first post fails: the other two must not be tried, and the
// reporter hears of it once.
TEST(GASendTest, FirstFailureStopsTheSeriesAndIsReportedOnce)
{
    HttpRequestFactory = []() -> IHttpRequest*
    {
        return new FailingRequest();
    };
    s_failingPosts = 0;
    auto reporter = std::make_shared<ZovTest::RecordingReporter>();
    {
        // The inner scope destroys the session before the default factory returns, so no request
        // of this series can be a real one.
        GASession session;
        InitOutsideInternalNetwork(session);
        session.Send(Pieces(10, "e"), Pieces(5, "t"), Pieces(4000, "a"), reporter);
        ASSERT_TRUE(reporter->Wait());
    }
    HttpRequestFactory = &CreateDefaultHttpRequest;
    EXPECT_EQ(reporter->Codes(), std::vector<IHttpRequest::ReturnCode>{IHttpRequest::ConnectionError});
    EXPECT_EQ(s_failingPosts.load(), 1);

    // Any empty field: nothing is sent and nothing reported.
    GASession session;
    InitOutsideInternalNetwork(session);
    auto silent = std::make_shared<ZovTest::RecordingReporter>();
    session.Send({}, {"t"}, {"x"}, silent);
    session.Send({"e"}, {"t"}, {}, silent);
    EXPECT_TRUE(silent->Codes().empty());
}

TEST(GASendTest, EventLogIsWrittenOnlyWhenEnabled)
{
    ZovTest::HttpsTestServer server;
    ZovTest::LocalCollection collection(server);
    const std::string logPath = UsageStatsGA::EventLogPath();
    ASSERT_FALSE(logPath.empty());
    // An entry left by an earlier run would spoil both checks below: the empty file and the exact
    // match.
    std::remove(logPath.c_str());
    // Only "1" turns the log on; an empty value, "0" or a word leaves it off.
    for (const char* value : {"", "0", "yes"})
    {
        qputenv("ZOV_GA_LOG_ENABLE", value);
        GASession session;
        InitOutsideInternalNetwork(session);
        auto reporter = std::make_shared<ZovTest::RecordingReporter>();
        session.Send({"e"}, {"t"}, {"x"}, reporter);
        ASSERT_TRUE(reporter->Wait());
    }
    EXPECT_EQ(ZovTest::ReadFile(logPath), "");

    qputenv("ZOV_GA_LOG_ENABLE", "1");
    {
        GASession session;
        InitOutsideInternalNetwork(session);
        auto reporter = std::make_shared<ZovTest::RecordingReporter>();
        session.Send({"e"}, {"t"}, {"x"}, reporter);
        ASSERT_TRUE(reporter->Wait());
    }
    qunsetenv("ZOV_GA_LOG_ENABLE");
    // The line breaks in the pattern are part of it, and the whole file has to match, so one hit
    // gives exactly one entry. The entry lists parameters and the return code but no dimensions:
    // e-mail, title and text stay out of the log.
    const std::regex log(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d
&tid=UA-52361407-26
&cid=0b5c6d40-0000-4000-8000-000000000001
&t=event
&an=ZovVigilo
&av=20.1
&ec=runtime
&ea=start
&sc=start
&aip=1
&sr=\d+x\d+
cURL return code: 0
=========================
)");
    const std::string written = ZovTest::ReadFile(logPath);
    EXPECT_TRUE(std::regex_match(written, log)) << written;
    EXPECT_NE(logPath.find("/ZOV/GA_event.log"), std::string::npos) << logPath;
}

TEST(GASessionInitTest, InstallKindFromAppConfig)
{
    struct Case
    {
        const char* config; // null: no file
        int kind;
    };
    // The kind comes from the first value at or after the InstallSuite key: on the line below it
    // gives 1 here, and on the key's own line it wins over a later one, giving 0. Without a file,
    // a key, a following value or a known spelling the result is 3.
    const std::vector<Case> cases = {
        {nullptr, 3},
        {"<add key=\"InstallSuite\">\n<value>standalone</value>\n", 1},
        {"<add key=\"InstallSuite\"><value>brenlo</value></add>\n<value>standalone</value>\n", 0},
        {"<add key=\"InstallSuite\">\r\n  <value>Standalone</value>\n", 3},
        {"<value>standalone</value>\n", 3},
        {"x\n<InstallSuite/>", 3},
    };
    for (const Case& c : cases)
    {
        // A new folder for each row, so the row without a file doesn't find the config of another.
        ZovTest::TempDir folder;
        if (c.config != nullptr)
            folder.WriteFile("app.config", c.config);
        EXPECT_EQ(UsageStatsGA::GetInstallKind(folder.Path() + "/"), c.kind)
            << (c.config ? c.config : "none");
        EXPECT_EQ(UsageStatsGA::GetInstallKind(folder.Path()), c.kind) << "folder without separator";
    }
}

TEST(GASessionInitTest, ClientIdIsGivenKeptOrMadeOnce)
{
    ZovTest::IsolateNetwork();
    GASession session;
    session.Init("/nonexistent/", 0, "", "");
    // The pattern of a random UUID: the third group starts with the version digit 4, the fourth
    // with one of 8, 9, a or b.
    const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(session.m_client_id, uuid4)) << session.m_client_id;
    const std::string made = session.m_client_id;
    // An empty id asks for one to be made, but a session that already has one keeps it; a given id
    // replaces it.
    session.Init("/nonexistent/", 0, "", "");
    EXPECT_EQ(session.m_client_id, made);
    session.Init("/nonexistent/", 0, "", "given");
    EXPECT_EQ(session.m_client_id, "given");

    GASession other;
    other.Init("/nonexistent/", 0, "", "");
    // The made id belongs to the session and is not shared between sessions.
    EXPECT_NE(other.m_client_id, made);
}

TEST(GASessionInitTest, FactsOfTheSessionFromMachineAndNetwork)
{
    ZovTest::IsolateNetwork({"10.1.2.3"});
    ZovTest::TempDir folder;
    // The line is not valid XML, yet it is enough: the config is searched as plain text.
    folder.WriteFile("app.config", "InstallSuite <value>brenlo</value>\n");
    GASession session;
    session.Init(folder.Path() + "/", 4, "10.1", "id");
    EXPECT_TRUE(session.m_subnet_matched);
    // Inside the internal network the name is ZOVTest whatever the config says, while the kind
    // still follows the config.
    EXPECT_EQ(session.m_install_name, "ZOVTest");
    EXPECT_EQ(session.m_install_kind, 0);
    EXPECT_EQ(session.m_application_name, "Ombrel");
    EXPECT_EQ(session.m_application_version, "20.1");
    // The same value goes out as dimension 20 of the hits.
    EXPECT_EQ(session.m_build_number, "1585397060");
    EXPECT_EQ(session.m_processor_word, "x64");
    EXPECT_EQ(session.m_locale.find('-'), std::string::npos) << session.m_locale;
    EXPECT_TRUE(std::regex_match(session.m_screen_resolution, std::regex(R"(\d+x\d+)")));

    ZovTest::IsolateNetwork({"192.0.2.1"});
    session.Init(folder.Path() + "/", 1, "10.1", "id");
    EXPECT_FALSE(session.m_subnet_matched);
    EXPECT_EQ(session.m_install_name, "Brenlo");
    EXPECT_EQ(session.m_application_name, "Quillet");
}
} // namespace
