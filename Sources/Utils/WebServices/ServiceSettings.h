#pragma once

// The web-services client's own settings: where the hits go, under which property, and which domains mark
// the maker's internal network. Process-wide, with the system's defaults; an application or a test may
// replace them.

#include <string>
#include <vector>

namespace WebServices
{
struct ServiceSettings
{
    // Host (with an optional ":port") of the measurement service's collection endpoint.
    std::string collectionHost = "www.google-analytics.com";
    // The feedback property of the measurement service.
    std::string trackingId = "UA-52361407-26";
    // A reverse-resolved local address inside one of these domains is in the internal network.
    std::vector<std::string> internalDomains = {"corp.quorvel.com", "quorvel.net"};
};

ServiceSettings GetServiceSettings();
void SetServiceSettings(ServiceSettings settings);
} // namespace WebServices
