#include "Utils/WebServices/SystemProxy.h"

#include "WebServicesFixtures.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Sets the proxy variables of a case and clears all the others; restores a clean slate afterwards.
class ProxyEnvironment
{
public:
    explicit ProxyEnvironment(const std::map<std::string, std::string>& values)
    {
        ZovTest::ClearProxyEnvironment();
        for (const auto& [name, value] : values)
            qputenv(name.c_str(), QByteArray::fromStdString(value));
    }
    ~ProxyEnvironment() { ZovTest::ClearProxyEnvironment(); }
};

TEST(SystemProxyTest, ProxyTextSplitsAtTheFirstColon)
{
    struct Case
    {
        std::string text;
        std::string host;
        int port;
    };
    const std::vector<Case> cases = {
        {"proxy.corp:8080", "proxy.corp", 8080},
        {"proxy.corp", "proxy.corp", 0},
        {"", "", 0},
        {"proxy.corp:", "proxy.corp", 0},
        {"proxy.corp:3128x", "proxy.corp", 3128},
        {"[::1]:3128", "[::1]", 3128},
    };
    for (const Case& c : cases)
    {
        const WebServices::ProxyAddress address = WebServices::ParseProxyText(c.text);
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST(SystemProxyTest, UrlHostDropsSchemeCredentialsPortAndPath)
{
    EXPECT_EQ(WebServices::UrlHost("https://user:pw@Collect.Example.COM:443/collect?x=1"),
              "collect.example.com");
    EXPECT_EQ(WebServices::UrlHost("http://127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(WebServices::UrlHost("https://[::1]:443/"), "[::1]");
    EXPECT_EQ(WebServices::UrlAuthority("http://user:pw@proxy:3128/"), "proxy:3128");
}

TEST(SystemProxyTest, EnvironmentGivesTheProxyForTheScheme)
{
    struct Case
    {
        std::map<std::string, std::string> environment;
        std::string url;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{}, "https://collect.example.com/collect", ""},
        {{{"https_proxy", "http://user:secret@proxy.corp:3128/"}},
         "https://collect.example.com/",
         "proxy.corp:3128"},
        {{{"HTTPS_PROXY", "proxy.corp:8080"}}, "https://collect.example.com/", "proxy.corp:8080"},
        {{{"https_proxy", "lower:1"}, {"HTTPS_PROXY", "upper:2"}}, "https://a.example/", "lower:1"},
        {{{"http_proxy", "http://web:80"}}, "https://a.example/", ""},
        {{{"http_proxy", "http://web:80"}}, "http://a.example/", "web:80"},
        {{{"all_proxy", "socks.corp:1080"}}, "https://a.example/", "socks.corp:1080"},
        {{{"https_proxy", "p:1"}, {"all_proxy", "q:2"}}, "https://a.example/", "p:1"},
        {{{"https_proxy", "p:1"}, {"no_proxy", "example.com"}}, "https://collect.example.com/", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", ".example.com"}}, "https://example.com/", ""},
        {{{"https_proxy", "p:1"}, {"NO_PROXY", "localhost, 127.0.0.1"}}, "https://127.0.0.1:9/", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "*"}}, "https://a.example/", ""},
        {{{"https_proxy", "p:1"}, {"no_proxy", "ample.com"}}, "https://example.com/", "p:1"},
    };
    for (const Case& c : cases)
    {
        ProxyEnvironment environment(c.environment);
        std::string text = "stale";
        EXPECT_TRUE(WebServices::ReadSystemProxyText(c.url, text));
        EXPECT_EQ(text, c.text) << c.url;
    }
}
} // namespace
