#pragma once

// The usage-statistics sender: one feedback (e-mail, title, text) becomes a series of measurement-protocol
// event hits, posted one after the other over HTTPS on a sender thread, which reports the outcome once.

#include "Utils/WebServices/HttpRequest.h"
#include "Utils/WebServices/WorkerThreads.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UsageStatsGA
{
class IErrorReporter
{
public:
    virtual ~IErrorReporter() = default;
    // The outcome of one Send, called once on the sender's thread.
    virtual void Report(IHttpRequest::ReturnCode code) = 0;
};

// Field limits in percent-encoded bytes.
size_t GetMaxEmailSize();
size_t GetMaxTitleSize();
size_t GetMaxTextSize();

// The payload of one hit stays below this many bytes, and one custom dimension below 150 units.
constexpr size_t MaxPayloadSize = 2048;
constexpr size_t MaxDimensionUnits = 150;

struct GAHit
{
    // Standard parameters by key (see BuildPayload); values are sent as they stand.
    std::map<int, std::string> m_parameters{{14, "1"}};
    // Custom dimensions 1 to 20.
    std::map<int, std::string> m_dimensions;
};

// "v=1", the standard parameters in key order with their prefixes, the non-empty custom dimensions, then
// "&z=" and the encoded time; every space becomes "%20".
std::string BuildPayload(const GAHit& hit);

// Every byte but letters, digits and "-._~" as %XX (upper-case hexadecimal).
std::string PercentEncode(const std::string& text);

// The current UTC time as "2020-03-30 14:05:09", whatever the locale; empty when it cannot be had.
std::string TimeText();

// 0 installed with another product suite, 1 standalone, 3 unknown: from "app.config" in the folder.
int GetInstallKind(const std::string& executableFolder);

// Packs pieces from the cursor into count custom dimensions from firstKey (the first starting with the
// prefix) while the hit's payload stays below the limit; the cursor moves past what was packed.
void FillDimensions(GAHit& hit, int count, int firstKey, const std::vector<std::string>& pieces,
                    size_t& cursor, const std::string& prefix);
// The title dimensions 2 and 3, prefixed "001:" and on by position, or "End:" for a position of 0 or less.
void SetTitle(GAHit& hit, int position, const std::vector<std::string>& titlePieces);

// Posts the hits in order through HttpRequestFactory's objects, stops at the first failure and reports the
// outcome once; stops without a report when cancelled.
void SendHits(const std::vector<GAHit>& hits, const std::shared_ptr<IErrorReporter>& reporter,
              const std::atomic<bool>& cancelled);

// Where the event log is written: "GA_event.log" in the suite's Documents folder.
std::string EventLogPath();
} // namespace UsageStatsGA

class GASession
{
public:
    GASession();
    // Stops posting after the hit in flight and waits for the session's sender threads.
    ~GASession();
    GASession(const GASession&) = delete;
    GASession& operator=(const GASession&) = delete;

    // The application index must lie in 0 to 5.
    void Init(std::string executableFolder, int applicationIndex, const std::string& subnetPrefixes,
              std::string clientId);
    // Builds the hits and starts the sender thread; nothing happens unless all three are non-empty. Hits
    // that cannot carry any text are not sent: the reporter gets OtherError.
    void Send(const std::vector<std::string>& emailPieces, const std::vector<std::string>& titlePieces,
              const std::vector<std::string>& textPieces,
              std::shared_ptr<UsageStatsGA::IErrorReporter> reporter);

    // The hits of one feedback: every hit carries the e-mail and the title, the text is spread over as many
    // as it needs. Empty when the e-mail and the title leave a hit no room for text.
    std::vector<UsageStatsGA::GAHit> MakeHits(const std::vector<std::string>& emailPieces,
                                              const std::vector<std::string>& titlePieces,
                                              const std::vector<std::string>& textPieces) const;

    int m_install_kind = 3;
    int m_application_index = 0;
    std::string m_executable_folder;
    std::string m_application_version;
    std::string m_build_number;
    std::string m_application_name;
    std::string m_install_name;
    std::string m_client_id;
    std::string m_start_time;
    std::string m_os_name;
    std::string m_processor_word;
    std::string m_locale;
    std::string m_screen_resolution;
    std::string m_colour_depth;
    bool m_subnet_matched = false;
    bool m_in_progress = false;

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    WebServices::WorkerThreads m_senders;
};
