/*
 * Defines shared user-visible texts as inline constants, one object for the whole program, plus a
 * table from status code to explanation. The single messages are narrow strings and the table
 * holds wide ones, so the two cannot be joined without conversion. The table covers codes 0 to 9;
 * being const it has no operator[], so a lookup uses find, or at, which throws for a code such as
 * 10.
 */
#pragma once

// Texts shown to the user by several modules.

#include <cstdint>
#include <map>
#include <string>

namespace CommonMessages
{
inline const std::string OutdatedFileFormat = "Outdated file format. Recapture the file.";
inline const std::string ConnectionToHostFailed = "Connection to host failed.";
inline const std::string SoftwareUpdateXmlParseFailed =
    "Failed to parse software update XML. Contact the Trellan support team.";
inline const std::string ConnectionToProxyFailed = "Connection to proxy failed.";
// Ends in a colon and a space so that a detail can follow directly: appending "timeout" gives
// "HTTP request to web service failed: timeout".
inline const std::string HttpRequestFailed = "HTTP request to web service failed: ";
inline const std::string SendFeedbackFailed = "Attempt to send feedback failed.";
inline const std::string FeedbackSent = "Feedback has been sent successfully.";
inline const std::string ConnectionTimedOut = "Connection timed out.";
} // namespace CommonMessages

// The explanation of each metric-status code.
inline const std::map<uint64_t, std::wstring> MetricStatusMessages = {
    {0, L""},
    {1, L"Metric collection aborted.\nSet application on foreground."},
    {2, L"Metric is not available\nin time-based mode"},
    {3, L"Metric collection aborted.\nTo resume, detach Tessary."},
    {4, L"Metric collection aborted.\nTo resume, close the frame\n in Quillet."},
    {5, L"Metric is collected by application. Disable \n\"GPU metrics collection by target application\"\nin "
        L"Vigilo Options."},
    {6, L"Metric collection aborted. \nTo resume, close other running applications."},
    {7, L"Metric is not available \nfor the current API/HW version."},
    {8, L"Enable System-wide Time-based \nmetrics in Vigilo Options."},
    {9, L"Metric collection aborted. Enable System-wide \nTime-based metrics in Vigilo \nOptions or restart "
        L"application."},
};
