#include "Utils/WebServices/NetworkHostInfo.h"
#include "Utils/WebServices/ServiceSettings.h"

#include "WebServicesFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(NetworkHostInfoTest, HostNameLosesWhatItSharesWithTheLocalName)
{
    struct Case
    {
        std::string host;
        std::string local;
        std::string domain;
    };
    const std::vector<Case> cases = {
        {"pc1.corp.example", "pc1.corp", "corp.example"},
        {"pc1.corp.example", "pc1", ".corp.example"},
        {"server.corp.example", "pc1", "server.corp.example"},
        // The host name is a prefix of the local name: nothing is read past its end.
        {"pc1", "pc1.corp", ""},
        {"pc", "pc1", ""},
        {"", "pc1", ""},
        {"pc1.corp", "", "pc1.corp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripLocalHostName(c.host, c.local), c.domain) << c.host << " / " << c.local;
}

TEST(NetworkHostInfoTest, SubnetPrefixesAreSplitAndCutBeforeTheirStar)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> prefixes;
    };
    const std::vector<Case> cases = {
        {"10.1.*;192.168.7", {"10.1", "192.168.7"}},
        {"a;;b", {"a", "", "b"}},
        {"", {}},
        {"*.x", {"*.x"}},
        {"1*", {""}},
        {"10.*.3", {"10"}},
        {";", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSubnetPrefixes(c.text), c.prefixes) << c.text;
}

TEST(NetworkHostInfoTest, InternalNetworkIsComputedOnceThenCachedUntilRefreshed)
{
    auto lookups = std::make_shared<std::atomic<int>>(0);
    SetNetworkHostInfo(std::make_unique<ZovTest::FakeNetworkHostInfo>(
        std::vector<std::string>{"10.1.2.3", "127.0.0.1"},
        std::map<std::string, std::string>{{"10.1.2.3", "lab.corp.quorvel.com"}}, lookups));

    bool matched = false;
    EXPECT_TRUE(IsInternalNetwork("10.1", &matched, false));
    EXPECT_TRUE(matched);
    EXPECT_EQ(lookups->load(), 2);

    // Other prefixes without refresh: the first answers, no lookup.
    matched = false;
    EXPECT_TRUE(IsInternalNetwork("172.16", &matched, false));
    EXPECT_TRUE(matched);
    EXPECT_EQ(lookups->load(), 2);

    EXPECT_TRUE(IsInternalNetwork("172.16", &matched, true));
    EXPECT_FALSE(matched);
    EXPECT_EQ(lookups->load(), 4);

    // An empty prefix begins every address.
    EXPECT_TRUE(IsInternalNetwork("172.16;", &matched, true));
    EXPECT_TRUE(matched);
}

TEST(NetworkHostInfoTest, DomainsOutsideTheInternalListAreNotInternal)
{
    const WebServices::ServiceSettings saved = WebServices::GetServiceSettings();
    SetNetworkHostInfo(std::make_unique<ZovTest::FakeNetworkHostInfo>(
        std::vector<std::string>{"192.0.2.1", "192.0.2.2"},
        std::map<std::string, std::string>{{"192.0.2.1", "home.example"}}));
    bool matched = true;
    EXPECT_FALSE(IsInternalNetwork("10.", &matched, false));
    EXPECT_FALSE(matched);

    WebServices::ServiceSettings settings = saved;
    settings.internalDomains = {"home.example"};
    WebServices::SetServiceSettings(settings);
    EXPECT_TRUE(IsInternalNetwork("10.", &matched, true));
    WebServices::SetServiceSettings(saved);

    // No addresses at all: both answers false.
    SetNetworkHostInfo(std::make_unique<ZovTest::FakeNetworkHostInfo>(std::vector<std::string>{},
                                                                      std::map<std::string, std::string>{}));
    EXPECT_FALSE(IsInternalNetwork("", &matched, false));
    EXPECT_FALSE(matched);
}

TEST(NetworkHostInfoTest, LocalAddressesAreDottedAndNeverLoopback)
{
    HostInfo host;
    for (const std::string& address : host.GetLocalAddresses())
    {
        EXPECT_NE(address.rfind("127.", 0), 0u) << address;
        EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
    }
}
} // namespace
