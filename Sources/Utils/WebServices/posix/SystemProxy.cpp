// The system proxy on Linux: the standard proxy environment variables, with no_proxy honoured.

#include "Utils/WebServices/SystemProxy.h"

#include "Utils/Utils/OsUtils.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace WebServices
{
namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string FirstVariable(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        std::string value = OS_UTILS::GetEnvVariable(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// no_proxy: comma-separated host names, domains (with or without a leading dot) or "*".
bool IsExcluded(const std::string& host, const std::string& noProxy)
{
    size_t begin = 0;
    while (begin <= noProxy.size())
    {
        size_t end = noProxy.find(',', begin);
        if (end == std::string::npos)
            end = noProxy.size();
        std::string entry = Lower(Trim(noProxy.substr(begin, end - begin)));
        begin = end + 1;
        if (entry == "*")
            return true;
        if (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (entry.empty())
            continue;
        if (host == entry || (host.size() > entry.size() &&
                              host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
                              host[host.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

} // namespace

bool ReadSystemProxyText(const std::string& url, std::string& text)
{
    text.clear();
    const std::string host = UrlHost(url);
    if (IsExcluded(host, FirstVariable({"no_proxy", "NO_PROXY"})))
        return true;
    const std::string scheme = Lower(url.substr(0, url.find("://")));
    std::string value;
    if (scheme == "https")
        value = FirstVariable({"https_proxy", "HTTPS_PROXY"});
    else if (scheme == "http")
        value = FirstVariable({"http_proxy", "HTTP_PROXY"});
    if (value.empty())
        value = FirstVariable({"all_proxy", "ALL_PROXY"});
    // "scheme://user:password@host:port/" becomes "host:port": the credentials never leave here.
    text = UrlAuthority(Trim(value));
    return true;
}
} // namespace WebServices
