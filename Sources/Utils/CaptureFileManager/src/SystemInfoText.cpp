/*
 * Scans a system-information report line by line and picks out the labelled values. SystemInfoText
 * cuts the text into lines and hands the non-empty ones to a Report, which writes device, api and
 * resolution straight into stats but collects the GPU entries, because which of them counts is
 * known only after the last line. Finish then chooses the gpu text and shortens api. An unreadable
 * number ends the scan before Finish, so gpu keeps its earlier value.
 */
#include "Utils/CaptureFileManager/src/SystemInfoText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace CaptureFilesStorage
{
namespace
{
constexpr std::string_view kActiveDevice = "Active graphics device: ";
constexpr std::string_view kActiveDriver = "Active driver number: ";
constexpr std::string_view kResolution = "Swap chain 0 resolution: ";
constexpr std::string_view kMachineName = "Machine name: ";
constexpr std::string_view kName = "\tName: ";
constexpr std::string_view kProductModel = "\tProduct Model: ";
constexpr std::string_view kDriverStart = "Driver ";
constexpr std::string_view kGpuInformation = "GPU Information";
constexpr std::string_view kDevice = "Device: ";
constexpr std::string_view kRenderer = "\tRenderer:";
constexpr std::string_view kRendererWithBlank = "\tRenderer: ";
constexpr std::string_view kProductId = "ProductId: ";
constexpr std::string_view kOglVersion = "\tOGL version: ";
constexpr std::string_view kContextVersion = "\tContext version: ";

bool Contains(std::string_view line, std::string_view label)
{
    return line.find(label) != std::string_view::npos;
}

// The line after its first label.size() characters: the label is expected at the start.
std::string AfterPrefix(std::string_view line, std::string_view label)
{
    // The callers have already found the label somewhere in the line, so the line is long enough
    // and substr cannot throw.
    return std::string(line.substr(label.size()));
}

// The text after the label's first occurrence.
std::string AfterLabel(std::string_view line, std::string_view label)
{
    // The label must be in the line: npos plus the label's length would wrap round to a small,
    // wrong offset.
    return std::string(line.substr(line.find(label) + label.size()));
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// A signed 32-bit decimal: leading blanks and a sign allowed, at least one digit, stops at the first
// other character.
bool ReadDecimal(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
    {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        ++i;
    }
    const size_t firstDigit = i;
    // The negative side reaches one further, to 2147483648, so that INT32_MIN can be read. Testing
    // after each digit also keeps the 64-bit magnitude from overflowing, however long the run is.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
        {
            return false;
        }
    }
    // Catches empty text, a lone sign and text that starts with a letter; value is written only on
    // success.
    if (i == firstDigit)
    {
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// The state of one scan. It keeps a reference to stats, which must outlive it, and expects Line
// for the lines in order, then Finish once.
class Report
{
public:
    explicit Report(FileStats& stats) : m_stats(stats) {}

    // False when the line held a number that cannot be read.
    bool Line(std::string_view line);
    void Finish();

private:
    // Null before the first GPU entry. The pointer goes into m_gpus and is invalid once another
    // entry is added, so use it at once.
    std::string* CurrentGpu()
    {
        return m_currentGpu >= 0 ? &m_gpus[static_cast<size_t>(m_currentGpu)] : nullptr;
    }
    bool Resolution(std::string_view value);

    FileStats& m_stats;
    std::string m_activeDevice;
    int32_t m_activeDriver = -1;
    std::vector<std::string> m_gpus;
    // Index of the newest entry: it grows together with m_gpus, and -1 means there is none yet.
    int32_t m_currentGpu = -1;
};

bool Report::Line(std::string_view line)
{
    // Only the first matching label acts on a line, so the order of the tests matters: a line that
    // starts with "Driver " opens an entry even if "Device: " follows in it.
    if (Contains(line, kActiveDevice))
    {
        m_activeDevice = AfterPrefix(line, kActiveDevice);
    }
    else if (Contains(line, kActiveDriver))
    {
        return ReadDecimal(line.substr(kActiveDriver.size()), m_activeDriver);
    }
    else if (Contains(line, kResolution))
    {
        return Resolution(line.substr(kResolution.size()));
    }
    else if (Contains(line, kMachineName))
    {
        // Three labels write device, and the last such line in the report wins.
        m_stats.device = AfterPrefix(line, kMachineName);
    }
    else if (Contains(line, kName))
    {
        m_stats.device = AfterPrefix(line, kName);
    }
    else if (Contains(line, kProductModel))
    {
        m_stats.device = AfterPrefix(line, kProductModel);
    }
    else if (line.substr(0, kDriverStart.size()) == kDriverStart || Contains(line, kGpuInformation))
    {
        // The entry is added before its name is known, so an unnamed GPU still takes up a number
        // and the active driver number keeps pointing at the right one.
        m_gpus.emplace_back();
        ++m_currentGpu;
    }
    else if (Contains(line, kDevice))
    {
        // Lines about a GPU before the first GPU entry have no entry to go to and are dropped.
        if (std::string* gpu = CurrentGpu())
        {
            *gpu = AfterLabel(line, kDevice);
        }
    }
    else if (Contains(line, kRenderer))
    {
        if (std::string* gpu = CurrentGpu())
        {
            *gpu = Contains(line, kRendererWithBlank) ? AfterLabel(line, kRendererWithBlank)
                                                      : AfterPrefix(line, kRenderer);
        }
    }
    else if (Contains(line, kProductId))
    {
        // Appends, where the device and renderer lines replace: "Device: X" and then "ProductId:
        // 1234" give "X (0x1234)".
        if (std::string* gpu = CurrentGpu())
        {
            *gpu += " (0x" + AfterLabel(line, kProductId) + ")";
        }
    }
    else if (Contains(line, kOglVersion))
    {
        m_stats.api = AfterLabel(line, kOglVersion);
        // The entry gets the full version text, since api is shortened only in Finish.
        if (std::string* gpu = CurrentGpu())
        {
            *gpu += " (" + m_stats.api + ")";
        }
    }
    else if (Contains(line, kContextVersion))
    {
        m_stats.api = AfterLabel(line, kContextVersion);
    }
    return true;
}

bool Report::Resolution(std::string_view value)
{
    const size_t x = value.find('x');
    // Without an 'x' the one number serves as both width and height. Blanks around the 'x' do no
    // harm: "1920 x 1080" reads as 1920 and 1080.
    const std::string_view widthText = x == std::string_view::npos ? value : value.substr(0, x);
    const std::string_view heightText = x == std::string_view::npos ? value : value.substr(x + 1);
    int32_t width = 0;
    int32_t height = 0;
    // Both numbers are read before either is stored, so a bad height does not leave a new width
    // beside an old height.
    if (!ReadDecimal(widthText, width) || !ReadDecimal(heightText, height))
    {
        return false;
    }
    m_stats.width = width;
    m_stats.height = height;
    return true;
}

void Report::Finish()
{
    // A named active device comes first, then the entry with the active driver's number. With no
    // number, or one outside the list, the entries are joined, as in "A/B".
    if (!m_activeDevice.empty())
    {
        m_stats.gpu = m_activeDevice;
    }
    else if (m_activeDriver >= 0 && static_cast<size_t>(m_activeDriver) < m_gpus.size())
    {
        m_stats.gpu = m_gpus[static_cast<size_t>(m_activeDriver)];
    }
    else if (!m_gpus.empty())
    {
        std::string joined = m_gpus.front();
        for (size_t i = 1; i < m_gpus.size(); ++i)
        {
            joined += "/" + m_gpus[i];
        }
        m_stats.gpu = joined;
    }
    // A version such as "4.6.0 Vendor 123.4" keeps only its first word from the first dot on.
    const size_t dot = m_stats.api.find('.');
    if (dot != std::string::npos)
    {
        // The search starts at the dot, so blanks before it survive: "ES 3.2 build" becomes "ES
        // 3.2".
        const size_t blank = m_stats.api.find(' ', dot);
        if (blank != std::string::npos)
        {
            m_stats.api.erase(blank);
        }
    }
}
} // namespace

bool SystemInfoText(FileStats& stats, const std::string& text)
{
    Report report(stats);
    const std::string_view all(text);
    size_t start = 0;
    // When start equals the size, the last pass cuts an empty line, which is skipped, and end + 1
    // then ends the loop.
    while (start <= all.size())
    {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = all.size();
        }
        std::string_view line = all.substr(start, end - start);
        // Otherwise the CR of a CR LF ending would stay on the end of names and versions.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        if (!line.empty() && !report.Line(line))
        {
            return false;
        }
        start = end + 1;
    }
    report.Finish();
    return true;
}
} // namespace CaptureFilesStorage
