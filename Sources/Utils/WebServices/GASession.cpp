/*
 * Turns a feedback's encoded pieces into a series of event hits and posts them one after another
 * to the collection host. Init must come first: it gathers the client, application and machine
 * values that MakeHits puts into each hit. Send builds the hits on the caller's thread and leaves
 * the posting to a sender thread, which stops at the first failure and reports one outcome. A
 * cancellation flag shared with the sender threads lets the destructor end a series early.
 */
#include "Utils/WebServices/GASession.h"

#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/Utf.h"
#include "Utils/WebServices/MachineInfo.h"
#include "Utils/WebServices/NetworkHostInfo.h"
#include "Utils/WebServices/ServiceSettings.h"
#include "Utils/WebServices/UtcTime.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <fmt/format.h>

#include <chrono>
#include <fstream>

namespace UsageStatsGA
{
namespace
{
const char* const ApplicationNames[] = {"Tessary",        "Quillet", "ZovVigilo",
                                        "QuilletDirectX", "Ombrel",  "UnknownApp"};
constexpr unsigned PostTimeoutSeconds = 5;

// BuildPayload and LogHit both skip a parameter whose key gives null here, so a new key takes
// effect only once it has a case.
const char* ParameterPrefix(int key)
{
    switch (key)
    {
    case 2:
        return "&tid=";
    case 4:
        return "&cid=";
    case 6:
        return "&t=";
    case 7:
        return "&an=";
    case 8:
        return "&av=";
    case 9:
        return "&ec=";
    case 10:
        return "&ea=";
    case 12:
        return "&sc=";
    case 14:
        return "&aip=";
    case 16:
        return "&sr=";
    default:
        return nullptr;
    }
}

bool IsLoggingOn()
{
    return OS_UTILS::GetEnvVariable("ZOV_GA_LOG_ENABLE") == "1";
}

// Appends to the event log; a log that cannot be written is skipped.
void AppendToEventLog(const std::string& text)
{
    const std::string path = EventLogPath();
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

void LogHit(const GAHit& hit)
{
    std::string text = TimeText() + "\n";
    // Only the parameters are logged; the dimensions, which carry the e-mail, title and text, are
    // left out.
    for (const auto& [key, value] : hit.m_parameters)
    {
        if (const char* prefix = ParameterPrefix(key))
            text += prefix + value + "\n";
    }
    AppendToEventLog(text);
}

void LogReturnCode(IHttpRequest::ReturnCode code)
{
    AppendToEventLog(
        fmt::format("cURL return code: {}\n=========================\n", static_cast<int>(code)));
}

} // namespace

void SendHits(const std::vector<GAHit>& hits, const std::shared_ptr<IErrorReporter>& reporter,
              const std::atomic<bool>& cancelled)
{
    IHttpRequest::ReturnCode code = IHttpRequest::Success;
    try
    {
        const std::string url = "https://" + WebServices::GetServiceSettings().collectionHost + "/collect";
        for (const GAHit& hit : hits)
        {
            // The flag is looked at between posts, so a post in flight is finished first. A
            // cancelled series ends without a report.
            if (cancelled)
                return;
            const std::string body = BuildPayload(hit);
            const bool logging = IsLoggingOn();
            if (logging)
                LogHit(hit);
            // Each hit gets a request object of its own, deleted at the end of the round.
            const std::unique_ptr<IHttpRequest> request(HttpRequestFactory());
            if (!request)
            {
                code = IHttpRequest::OtherError;
                break;
            }
            request->Post(url, body, PostTimeoutSeconds);
            code = request->GetReturnCode();
            if (logging)
                LogReturnCode(code);
            // The remaining hits are given up after a failure, and its code is the one reported.
            if (code != IHttpRequest::Success)
                break;
        }
    }
    catch (const std::exception&)
    {
        // A thread of its own: nothing above it could catch this.
        code = IHttpRequest::OtherError;
    }
    if (reporter)
        reporter->Report(code);
}

// This limit and the two below count percent-encoded bytes, as FeedbackManager measures its
// fields. Send does not check them itself.
size_t GetMaxEmailSize()
{
    return 150;
}

size_t GetMaxTitleSize()
{
    return 284;
}

size_t GetMaxTextSize()
{
    return 24576;
}

std::string PercentEncode(const std::string& text)
{
    std::string encoded;
    encoded.reserve(text.size());
    // The bytes are taken as unsigned so that those above 127 format as two hex digits: "a b/é"
    // becomes "a%20b%2F%C3%A9".
    for (const unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~')
            encoded.push_back(static_cast<char>(c));
        else
            encoded += fmt::format("%{:02X}", c);
    }
    return encoded;
}

std::string TimeText()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    if (!ToUtc(now, utc))
        return {};
    // The year is stored from 1900 and the month from 0, so 124 and 2 print as 2024-03.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string BuildPayload(const GAHit& hit)
{
    std::string payload = "v=1";
    for (const auto& [key, value] : hit.m_parameters)
    {
        if (const char* prefix = ParameterPrefix(key))
            payload += prefix + value;
    }
    for (const auto& [key, value] : hit.m_dimensions)
    {
        // An empty value drops the dimension altogether, which is why FillDimensions uses a space
        // as its placeholder.
        if (!value.empty())
            payload += fmt::format("&cd{}=", key) + value;
    }
    // The 19 characters of the time always encode to 25, as the space and two colons grow by two
    // each. A size measured earlier therefore still holds when the hit is sent.
    payload += "&z=" + PercentEncode(TimeText());
    std::string spaced;
    spaced.reserve(payload.size() + 16);
    for (const char c : payload)
    {
        if (c == ' ')
            spaced += "%20";
        else
            spaced.push_back(c);
    }
    return spaced;
}

// Spreads pieces over a run of dimensions while keeping the whole payload below MaxPayloadSize.
// The cursor moves past what was placed, so the caller can go on with the rest in another hit.
void FillDimensions(GAHit& hit, int count, int firstKey, const std::vector<std::string>& pieces,
                    size_t& cursor, const std::string& prefix)
{
    // Placeholders make the measured size include the name of each dimension in the run. They also
    // wipe earlier values, so a second call replaces the text instead of adding to it.
    for (int key = firstKey; key < firstKey + count; ++key)
        hit.m_dimensions[key] = " ";
    size_t length = BuildPayload(hit).size();
    for (int key = firstKey; key < firstKey + count && cursor < pieces.size(); ++key)
    {
        std::string text = key == firstKey ? prefix : std::string();
        // The placeholder's "%20" gives way to the text.
        if (pieces[cursor].size() + text.size() + length - 3 >= MaxPayloadSize)
            break;
        // The size follows the payload as it changes: at 500 bytes, a prefix "001:" in place of
        // "%20" gives 501.
        length = length + text.size() - 3;
        size_t units = text.size();
        // Two limits apply: the units count characters and the length counts encoded bytes.
        // "%C3%A9" adds one to the first and six to the second.
        while (cursor < pieces.size() && units < MaxDimensionUnits &&
               length + pieces[cursor].size() < MaxPayloadSize)
        {
            text += pieces[cursor];
            length += pieces[cursor].size();
            ++cursor;
            ++units;
        }
        hit.m_dimensions[key] = std::move(text);
    }
}

void SetTitle(GAHit& hit, int position, const std::vector<std::string>& titlePieces)
{
    // Both labels have four characters up to position 999, so relabelling a hit as the last one
    // changes neither its size nor where the title is cut.
    const std::string prefix = position > 0 ? fmt::format("{:03}:", position) : std::string("End:");
    // The cursor starts at zero for each hit, so every hit repeats the title from its beginning;
    // what does not fit into the two dimensions is dropped.
    size_t cursor = 0;
    FillDimensions(hit, 2, 2, titlePieces, cursor, prefix);
}

// Gives 0 or 1 for the two values it recognises and 3 for everything else: no file, no such
// setting or another value.
int GetInstallKind(const std::string& executableFolder)
{
    std::string path = executableFolder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    std::ifstream in(path + "app.config");
    if (!in)
        return 3;
    std::string line, valueLine;
    while (std::getline(in, line))
    {
        if (line.find("InstallSuite") == std::string::npos)
            continue;
        // The value may stand on the setting's own line or on the next one; only the first setting
        // found is looked at.
        if (line.find("<value>") != std::string::npos)
            valueLine = line;
        else
            std::getline(in, valueLine);
        break;
    }
    if (valueLine.find("brenlo") != std::string::npos)
        return 0;
    if (valueLine.find("standalone") != std::string::npos)
        return 1;
    return 3;
}

std::string EventLogPath()
{
    const std::wstring folder = OS_UTILS::GetDocumentsFolder();
    // AppendToEventLog takes an empty path to mean that there is no log.
    if (folder.empty())
        return {};
    std::wstring name = L"GA_event";
    OS_UTILS::MakeSafeFileName(name, false, L".log", folder);
    return OS_UTILS::WideToUtf8(name);
}
} // namespace UsageStatsGA

GASession::GASession() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

// The flag must be set before the join. Otherwise ten hits of up to 5 seconds each could hold the
// destructor for 50 seconds instead of about 5.
GASession::~GASession()
{
    *m_cancelled = true;
    m_senders.JoinAll();
}

void GASession::Init(std::string executableFolder, int applicationIndex, const std::string& subnetPrefixes,
                     std::string clientId)
{
    using namespace UsageStatsGA;
    m_start_time = TimeText();
    m_executable_folder = std::move(executableFolder);
    m_application_index = applicationIndex;
    m_install_kind = GetInstallKind(m_executable_folder);
    m_subnet_matched = false;
    m_in_progress = false;
    // A given id always wins. Without one, a random id is made once and kept when Init is called
    // again.
    if (!clientId.empty())
        m_client_id = std::move(clientId);
    else if (m_client_id.empty())
        m_client_id = boost::uuids::to_string(boost::uuids::random_generator()());

    IsInternalNetwork(subnetPrefixes, &m_subnet_matched, false);

    // An index outside 0 to 5 falls back to the last name: both -1 and 9 give 5.
    const int index = applicationIndex >= 0 && applicationIndex <= 5 ? applicationIndex : 5;
    m_application_name = ApplicationNames[index];
    // A subnet match takes precedence over the install kind read from the configuration.
    if (m_subnet_matched)
        m_install_name = "ZOVTest";
    else if (m_install_kind == 0)
        m_install_name = "Brenlo";
    else if (m_install_kind == 1)
        m_install_name = "Standalone";
    else
        m_install_name.clear();
    m_application_version = "20.1";
    m_build_number = "1585397060";

    const MachineInfo machine;
    m_os_name = machine.m_os_name;
    m_processor_word = machine.m_processor_architecture == ArchitectureX64 ||
                               machine.m_processor_architecture == ArchitectureIA64
                           ? "x64"
                           : "x86";
    m_locale = machine.m_locale;
    const size_t dash = m_locale.find('-');
    // Only the first dash changes: "en-US" becomes "en_US".
    if (dash != std::string::npos)
        m_locale[dash] = '_';
    m_screen_resolution = fmt::format("{}x{}", machine.m_desktop_width, machine.m_desktop_height);
    m_colour_depth = std::to_string(machine.m_bits_per_pixel);
}

// Every hit carries the same base values, e-mail and title, and the next stretch of the text.
// Dimension 1 holds the e-mail, 2 and 3 the title, 4 to 18 the text, and 19 and 20 the system and
// build.
std::vector<UsageStatsGA::GAHit> GASession::MakeHits(const std::vector<std::string>& emailPieces,
                                                     const std::vector<std::string>& titlePieces,
                                                     const std::vector<std::string>& textPieces) const
{
    using namespace UsageStatsGA;
    // Values from outside are encoded here; the pieces come encoded.
    GAHit base;
    base.m_parameters[2] = PercentEncode(WebServices::GetServiceSettings().trackingId);
    base.m_parameters[4] = PercentEncode(m_client_id);
    base.m_parameters[6] = "event";
    base.m_parameters[7] = PercentEncode(m_application_name);
    base.m_parameters[8] = PercentEncode(m_application_version);
    base.m_parameters[9] = "runtime";
    base.m_parameters[10] = "start";
    base.m_parameters[12] = "start";
    base.m_parameters[16] = PercentEncode(m_screen_resolution);
    // These two are set before any filling, so that FillDimensions counts them in the size it
    // measures.
    base.m_dimensions[19] = PercentEncode(m_os_name);
    base.m_dimensions[20] = PercentEncode(m_build_number);
    size_t emailCursor = 0;
    FillDimensions(base, 1, 1, emailPieces, emailCursor, "");

    std::vector<GAHit> hits;
    size_t textCursor = 0;
    do
    {
        hits.push_back(base);
        // The title goes in before the text, which then gets the room that is left.
        SetTitle(hits.back(), static_cast<int>(hits.size()), titlePieces);
        const size_t before = textCursor;
        FillDimensions(hits.back(), 15, 4, textPieces, textCursor, "");
        // The e-mail and the title leave no room for text: the series would never advance.
        if (textCursor == before)
            return {};
    } while (textCursor < textPieces.size());
    // The last hit is known only now, so it is labelled again: three hits end up as "001:", "002:"
    // and "End:", and a single one as "End:".
    SetTitle(hits.back(), -1, titlePieces);
    return hits;
}

void GASession::Send(const std::vector<std::string>& emailPieces, const std::vector<std::string>& titlePieces,
                     const std::vector<std::string>& textPieces,
                     std::shared_ptr<UsageStatsGA::IErrorReporter> reporter)
{
    if (emailPieces.empty() || titlePieces.empty() || textPieces.empty())
        return;
    m_in_progress = true;
    std::vector<UsageStatsGA::GAHit> hits = MakeHits(emailPieces, titlePieces, textPieces);
    // No hits means that the text found no room, and this is reported at once on the caller's
    // thread.
    if (hits.empty())
    {
        m_in_progress = false;
        if (reporter)
            reporter->Report(IHttpRequest::OtherError);
        return;
    }
    // The thread owns its hits, reporter and flag and touches no session field, so Init may change
    // those fields for the next send while this one is still posting.
    m_senders.Start([hits = std::move(hits), reporter = std::move(reporter), cancelled = m_cancelled]
                    { UsageStatsGA::SendHits(hits, reporter, *cancelled); });
    m_in_progress = false;
}
