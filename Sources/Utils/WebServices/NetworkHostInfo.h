#pragma once

// Where the client runs: the machine's IPv4 addresses, their reverse-resolved domains, and the cached test
// whether the machine sits in the maker's internal network.

#include <memory>
#include <string>
#include <vector>

struct INetworkHostInfo
{
    // The domain of the address's host name (the part that it does not share with the local host name);
    // empty when the address does not resolve.
    virtual std::string GetDomainName(std::string address) = 0;
    // The local IPv4 addresses in dotted form.
    virtual std::vector<std::string> GetLocalAddresses() = 0;
    virtual ~INetworkHostInfo() = default;
};

// The system's: interface addresses that are up, IPv4 and not loopback; reverse lookups of the resolver.
class HostInfo : public INetworkHostInfo
{
public:
    std::string GetDomainName(std::string address) override;
    std::vector<std::string> GetLocalAddresses() override;
};

// The host name from where it stops sharing the local name's first label (one further past a '.').
std::string StripLocalHostName(const std::string& hostName, const std::string& localName);

// The ';'-separated prefixes, each cut before the character in front of its first '*' (at position 1 or
// later); empty pieces stay and match every address.
std::vector<std::string> ParseSubnetPrefixes(const std::string& text);

// True when a local address resolves into an internal domain; *subnetMatched tells whether a local
// address begins with one of the prefixes. Computed on the first call and when refresh is set; every other
// call answers from the cache and ignores its prefixes. Callers are serialised; the lookups may take long,
// so it is never called on the GUI thread.
bool IsInternalNetwork(const std::string& subnetPrefixes, bool* subnetMatched, bool refresh);

// Replaces the host information the test uses and makes the next call compute again (tests pass a fake).
void SetNetworkHostInfo(std::unique_ptr<INetworkHostInfo> hostInfo);
