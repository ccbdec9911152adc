#include "Utils/WebServices/SystemProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace WebServices
{
ProxyAddress ParseProxyText(const std::string& text)
{
    ProxyAddress address;
    size_t colon = std::string::npos;
    if (!text.empty() && text.front() == '[')
    {
        const size_t close = text.find(']');
        colon = close == std::string::npos ? std::string::npos : text.find(':', close);
    }
    else
    {
        colon = text.find(':');
    }
    address.host = text.substr(0, colon);
    if (colon != std::string::npos && colon + 1 < text.size())
        address.port = std::atoi(text.c_str() + colon + 1);
    return address;
}

std::string UrlAuthority(const std::string& url)
{
    size_t begin = url.find("://");
    begin = begin == std::string::npos ? 0 : begin + 3;
    size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    const size_t at = url.rfind('@', end);
    if (at != std::string::npos && at >= begin)
        begin = at + 1;
    return url.substr(begin, end - begin);
}

std::string UrlHost(const std::string& url)
{
    std::string host = UrlAuthority(url);
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}
} // namespace WebServices
