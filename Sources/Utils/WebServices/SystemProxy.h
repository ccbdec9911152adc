#pragma once

// The system's proxy for a URL, as the platform configures it.

#include <string>

namespace WebServices
{
struct ProxyAddress
{
    std::string host; // empty: no proxy
    int port = 0;     // 0: none given
};

// Splits a proxy text at its first ':' (after a bracketed IPv6 address): the host before it, the leading
// decimal number after it as the port. Without a ':' the whole text is the host and the port is 0.
ProxyAddress ParseProxyText(const std::string& text);

// The proxy text ("host:port", "host" or empty for none) that the platform configures for the URL; false
// when the configuration cannot be read (then there is no proxy either).
bool ReadSystemProxyText(const std::string& url, std::string& text);

// The authority of a URL without its credentials: after "scheme://" (when there is one) and any
// "user:password@", up to the path, query or fragment ("host:port" or "host").
std::string UrlAuthority(const std::string& url);

// The host of a URL: after "scheme://" and any "user:password@", up to the port, path, query or fragment,
// lower-cased; a bracketed IPv6 address keeps its brackets.
std::string UrlHost(const std::string& url);
} // namespace WebServices
