/*
 * Decides whether the machine sits in an internal network and remembers the answer for the whole
 * process. A computing call asks the host information for the local addresses, tests each one's
 * domain against the configured internal domains and the address itself against the subnet
 * prefixes, then stores both results. Later calls return them until a refresh is requested or the
 * host information is replaced. One mutex guards the cache and stays held during the lookups, so
 * concurrent callers wait for the first result.
 */
#include "Utils/WebServices/NetworkHostInfo.h"

#include "Utils/WebServices/ServiceSettings.h"

#include <algorithm>
#include <mutex>

namespace
{
struct InternalNetworkCache
{
    std::mutex mutex;
    bool refreshNeeded = true;
    bool internal = false;
    bool subnetMatched = false;
    std::unique_ptr<INetworkHostInfo> hostInfo;
};

InternalNetworkCache& Cache()
{
    static InternalNetworkCache cache;
    return cache;
}
} // namespace

// With the local name "pc1.lan", "pc1.example.org" gives "example.org"; with plain "pc1" the dot
// stays and the result is ".example.org".
std::string StripLocalHostName(const std::string& hostName, const std::string& localName)
{
    size_t i = 0;
    while (i < localName.size() && i < hostName.size() && hostName[i] == localName[i] && localName[i] != '.')
        ++i;
    if (i < localName.size() && localName[i] == '.')
        ++i;
    // The step past the dot can leave i beyond a short host name ("pc1" against "pc1.lan"), where
    // substr would throw without the clamp.
    return hostName.substr(std::min(i, hostName.size()));
}

std::vector<std::string> ParseSubnetPrefixes(const std::string& text)
{
    std::vector<std::string> prefixes;
    // Empty text gives no prefixes and so matches nothing, unlike an empty piece between
    // separators.
    if (text.empty())
        return prefixes;
    size_t begin = 0;
    while (true)
    {
        const size_t end = text.find(';', begin);
        std::string piece = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        const size_t star = piece.find('*');
        // For "10.20.*" the star is at 6 and the cut at 5, which leaves "10.20" without the final
        // dot.
        if (star != std::string::npos && star >= 1)
            piece.erase(star - 1);
        prefixes.push_back(std::move(piece));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return prefixes;
}

bool IsInternalNetwork(const std::string& subnetPrefixes, bool* subnetMatched, bool refresh)
{
    InternalNetworkCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    bool matched = false;
    if (!cache.refreshNeeded && !refresh)
    {
        matched = cache.subnetMatched;
    }
    else
    {
        const std::vector<std::string> prefixes = ParseSubnetPrefixes(subnetPrefixes);
        if (!cache.hostInfo)
            cache.hostInfo = std::make_unique<HostInfo>();
        // A copy taken at computing time; settings changed later have no effect on the cached
        // answer until the next computation.
        const std::vector<std::string> domains = WebServices::GetServiceSettings().internalDomains;
        bool internal = false;
        for (const std::string& address : cache.hostInfo->GetLocalAddresses())
        {
            const std::string domain = cache.hostInfo->GetDomainName(address);
            // An empty entry would be found in every domain, so it is skipped.
            if (!domain.empty() &&
                std::any_of(domains.begin(), domains.end(),
                            [&](const std::string& entry)
                            { return !entry.empty() && domain.find(entry) != std::string::npos; }))
                internal = true;
            if (std::any_of(prefixes.begin(), prefixes.end(),
                            [&](const std::string& prefix)
                            { return address.compare(0, prefix.size(), prefix) == 0; }))
                matched = true;
        }
        cache.refreshNeeded = false;
        cache.internal = internal;
        cache.subnetMatched = matched;
    }
    if (subnetMatched != nullptr)
        *subnetMatched = matched;
    return cache.internal;
}

void SetNetworkHostInfo(std::unique_ptr<INetworkHostInfo> hostInfo)
{
    InternalNetworkCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.hostInfo = std::move(hostInfo);
    // Dropping the old answer matters because it came from the previous object; after a null
    // pointer the next call creates the default HostInfo.
    cache.refreshNeeded = true;
}
