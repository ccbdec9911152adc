/*
 * Gathers the machine record in its constructor by reading texts and ids through the platform
 * functions and passing them to small parsers that need no system access. The screen is the
 * exception, because it is read from Qt on the GUI thread only. Its facts therefore go through a
 * mutex-guarded cache that other threads read. A record made on another thread has a screen size
 * only if CacheScreenFacts has succeeded on the GUI thread before.
 */
#include "Utils/WebServices/MachineInfo.h"

#include "Utils/WebServices/MachineFacts.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QThread>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <thread>

namespace WebServices
{
namespace
{
// Removes one pair of matching quotes; the size check keeps a lone quote character from counting
// as both ends.
std::string Unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::mutex& ScreenMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers hold ScreenMutex while they use the returned reference.
ScreenFacts& CachedScreen()
{
    static ScreenFacts facts;
    return facts;
}

bool IsGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // The cast rules out a plain QCoreApplication, which has no screens to ask.
    return application != nullptr && qobject_cast<const QGuiApplication*>(application) != nullptr &&
           QThread::currentThread() == application->thread();
}
} // namespace

std::string ParseOsRelease(const std::string& text)
{
    std::string pretty, name, version;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = Unquote(line.substr(equals + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION_ID")
            version = value;
    }
    // Decided after the loop because the keys may come in any order; NAME=Debian with
    // VERSION_ID=12 gives "Debian 12".
    if (!pretty.empty())
        return pretty;
    return version.empty() ? name : name + " " + version;
}

void ParseKernelRelease(const std::string& release, uint64_t& major, uint64_t& minor, std::string& build)
{
    // "6.1.0-18-amd64": the leading decimal of each of the first three dot-separated components.
    uint64_t* const numbers[] = {&major, &minor};
    size_t position = 0;
    for (int component = 0; component < 3 && position < release.size(); ++component)
    {
        size_t end = position;
        while (end < release.size() && release[end] >= '0' && release[end] <= '9')
            ++end;
        // A component without leading digits ends the parse and leaves its output as the caller
        // set it.
        if (end == position)
            return;
        const std::string digits = release.substr(position, end - position);
        if (component < 2)
            *numbers[component] = std::strtoull(digits.c_str(), nullptr, 10);
        else
            build = digits;
        // Only a dot leads to another component: in "6.1.0-18-amd64" the '-' after "0" stops here,
        // with 6, 1 and "0" stored.
        if (end >= release.size() || release[end] != '.')
            return;
        position = end + 1;
    }
}

int ArchitectureFromMachineName(const std::string& machine)
{
    if (machine == "x86_64" || machine == "amd64")
        return ArchitectureX64;
    // The three-character comparison also accepts names such as "armv7l".
    if (machine == "aarch64" || machine == "arm64" || machine.compare(0, 3, "arm") == 0)
        return ArchitectureArm;
    if (machine == "ia64")
        return ArchitectureIA64;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686" || machine == "x86")
        return ArchitectureX86;
    return ArchitectureUnknown;
}

std::string PciDeviceName(const std::string& pciIds, uint32_t vendorId, uint32_t deviceId)
{
    // Vendor lines start with four hexadecimal digits, device lines with a tab and four more.
    std::istringstream lines(pciIds);
    std::string line, vendor;
    bool inVendor = false;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // A device line has its id at 1 to 4, two spaces and the name from 7, so the length check
        // keeps the indexing below in range. Lines with two tabs are subsystem entries; they are
        // neither device nor vendor lines and fall through unused.
        const bool device = line[0] == '\t' && line.size() > 6 && line[1] != '\t';
        if (!device && line[0] != '\t')
        {
            // The next unindented line ends the vendor's block, so the same device id under
            // another vendor cannot match.
            if (inVendor)
                break;
            if (line.size() > 6 && std::strtoul(line.substr(0, 4).c_str(), nullptr, 16) == vendorId &&
                line[4] == ' ')
            {
                inVendor = true;
                vendor = line.substr(6);
            }
            continue;
        }
        if (inVendor && device && std::strtoul(line.substr(1, 4).c_str(), nullptr, 16) == deviceId &&
            line[5] == ' ')
            return vendor + " " + line.substr(7);
    }
    // A known vendor with an unlisted device still yields the vendor's name alone.
    return inVendor ? vendor : std::string();
}

void CacheScreenFacts()
{
    if (!IsGuiThread())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    ScreenFacts facts;
    const qreal ratio = screen->devicePixelRatio();
    // Qt gives the geometry in device-independent pixels; a width of 1280 at a ratio of 1.5 is
    // 1920 physical pixels.
    facts.width = static_cast<int>(screen->geometry().width() * ratio);
    facts.height = static_cast<int>(screen->geometry().height() * ratio);
    facts.bitsPerPixel = screen->depth();
    facts.known = true;
    // The facts are complete before the lock is taken, so it covers just the copy and readers
    // never see a partial record.
    std::lock_guard<std::mutex> lock(ScreenMutex());
    CachedScreen() = facts;
}

ScreenFacts GetScreenFacts()
{
    {
        // The inner scope releases the mutex before CacheScreenFacts locks it again; the mutex is
        // not recursive, so holding it would deadlock. If the read was not possible, the caller
        // gets zeros with known false, and the next call tries again.
        std::lock_guard<std::mutex> lock(ScreenMutex());
        if (CachedScreen().known)
            return CachedScreen();
    }
    CacheScreenFacts();
    std::lock_guard<std::mutex> lock(ScreenMutex());
    return CachedScreen();
}
} // namespace WebServices

MachineInfo::MachineInfo() : MachineInfo(std::string("/")) {}

MachineInfo::MachineInfo(const std::string& systemRoot)
{
    using namespace WebServices;
    m_os_name = ParseOsRelease(ReadSystemFile(systemRoot, "etc/os-release"));
    // The second path is the os-release standard's fallback, used when the first file yields no
    // name.
    if (m_os_name.empty())
        m_os_name = ParseOsRelease(ReadSystemFile(systemRoot, "usr/lib/os-release"));
    ParseKernelRelease(KernelRelease(), m_os_major, m_os_minor, m_os_build);
    QString locale = QLocale::system().name();
    // Qt writes "en_US", the record holds "en-US".
    m_locale = locale.replace('_', '-').toStdString();
    m_secure_boot = ReadSecureBoot(systemRoot);
    m_display_devices = ReadDisplayDevices(systemRoot);
    m_processor_architecture = ArchitectureFromMachineName(MachineName());
    m_processor_count = std::thread::hardware_concurrency();
    const ScreenFacts screen = GetScreenFacts();
    m_desktop_width = screen.width;
    m_desktop_height = screen.height;
    m_bits_per_pixel = screen.bitsPerPixel;
    m_total_physical_memory = ReadTotalPhysicalMemory(systemRoot);
}
