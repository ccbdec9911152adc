// Local addresses and reverse lookups through the C library's resolver.

#include "Utils/WebServices/NetworkHostInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

std::string HostInfo::GetDomainName(std::string address)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(443);
    if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
        return {};
    char host[1025] = {};
    char service[32] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress), host,
                    sizeof(host), service, sizeof(service), NI_NAMEREQD) != 0)
        return {};
    char local[1025] = {};
    if (gethostname(local, sizeof(local) - 1) != 0)
        return host;
    return StripLocalHostName(host, local);
}

std::vector<std::string> HostInfo::GetLocalAddresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, &freeifaddrs);
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr)
            addresses.emplace_back(text);
    }
    return addresses;
}
