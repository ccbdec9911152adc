#include "Utils/WebServices/SoftwareUpdatePresenter.h"

#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"
#include "WebServicesFixtures.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
// Records the GET addresses and the thread each came from.
class RecordingHttpRequest : public IHttpRequest
{
public:
    void Get(std::string url) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_urls.push_back(url);
        m_threads.push_back(std::this_thread::get_id());
    }
    void Post(std::string, std::string, unsigned) override {}
    void ProcessQueue() override {}
    bool IsBusy() override { return false; }
    void SetCallback(Callback) override {}
    ReturnCode GetReturnCode() override { return Success; }

    std::vector<std::string> Urls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_urls;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_urls;
    std::vector<std::thread::id> m_threads;
};

class FakeHostInfo : public DefaultHostInfo
{
public:
    FakeHostInfo() : DefaultHostInfo(MachineInfo(std::string("/nonexistent-root"))) {}
    int64_t GetExtraInfo() override { return 77; }
    void SetVersion(bool isRelease, int major, int minor, int build) override
    {
        ++m_set_version_calls;
        DefaultHostInfo::SetVersion(isRelease, major, minor, build);
    }
    int m_set_version_calls = 0;
};

struct CallbackArguments
{
    int64_t extra;
    int argument;
    bool internalOrNotRelease;
};

class SoftwareUpdatePresenterTest : public testing::Test
{
protected:
    void SetUp() override { ZovTest::IsolateNetwork({"192.0.2.10"}); }

    std::unique_ptr<ZOV::SoftwareUpdatePresenter> MakePresenter(const QString& url, bool autoUpdate = true,
                                                                bool release = true)
    {
        ZovTest::SettingsDefaults defaults;
        defaults.softwareUpdateUrl = url;
        defaults.autoUpdateOn = autoUpdate;
        defaults.releaseBuild = release;
        defaults.subnets = "10.1.*";
        settings = std::make_unique<ZovTest::TestSettings>(QString::fromStdString(folder.Path()), defaults);
        return std::make_unique<ZOV::SoftwareUpdatePresenter>(settings.get(), &http, &host);
    }

    ZovTest::TempDir folder;
    std::unique_ptr<ZovTest::TestSettings> settings;
    RecordingHttpRequest http;
    FakeHostInfo host;
};

TEST_F(SoftwareUpdatePresenterTest, AutomaticUpdatesOffDoesNothing)
{
    auto presenter = MakePresenter("https://127.0.0.1:9/update?n=", false);
    EXPECT_FALSE(presenter->Update());
    EXPECT_EQ(host.m_set_version_calls, 0);
    EXPECT_EQ(host.GetBuildNumber(), 1585397060);
    EXPECT_TRUE(http.Urls().empty());
}

TEST_F(SoftwareUpdatePresenterTest, EmptyAddressSucceedsWithoutRequest)
{
    auto presenter = MakePresenter("");
    EXPECT_TRUE(presenter->Update());
    presenter->WaitForRequest();
    EXPECT_TRUE(http.Urls().empty());
    // The version was put into the host information all the same.
    EXPECT_EQ(host.GetBuildNumber(), 345);
    EXPECT_EQ(host.GetMajorVersion(), 20);
    EXPECT_TRUE(host.IsReleaseBuild());
}

TEST_F(SoftwareUpdatePresenterTest, FileAddressIsRequestedAsStoredOnTheCallingThread)
{
    auto presenter = MakePresenter("file:///tmp/update.xml");
    presenter->Request().m_url_number_callback = [](int64_t, int, bool)
    {
        return 9;
    };
    EXPECT_TRUE(presenter->Update());
    EXPECT_EQ(http.Urls(), std::vector<std::string>{"file:///tmp/update.xml"});
    EXPECT_EQ(http.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(SoftwareUpdatePresenterTest, NetworkAddressGetsTheNumberOfItsCase)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> addresses;
        std::map<std::string, std::string> domains;
        bool release;
        bool withCallback;
        std::string url;
        std::optional<bool> flag; // what the callback saw, when it was called
    };
    const std::vector<Case> cases = {
        {"subnet matched", {"10.1.2.3"}, {}, true, true, "https://127.0.0.1:9/u?n=0", std::nullopt},
        {"no callback", {"192.0.2.1"}, {}, true, false, "https://127.0.0.1:9/u?n=0", std::nullopt},
        {"release outside", {"192.0.2.1"}, {}, true, true, "https://127.0.0.1:9/u?n=42", false},
        {"not a release", {"192.0.2.1"}, {}, false, true, "https://127.0.0.1:9/u?n=42", true},
        {"internal domain",
         {"192.0.2.1"},
         {{"192.0.2.1", "pc.corp.quorvel.com"}},
         true,
         true,
         "https://127.0.0.1:9/u?n=42",
         true},
    };
    for (const Case& c : cases)
    {
        ZovTest::IsolateNetwork(c.addresses, c.domains);
        RecordingHttpRequest requests;
        ZovTest::SettingsDefaults defaults;
        defaults.softwareUpdateUrl = "https://127.0.0.1:9/u?n=";
        defaults.releaseBuild = c.release;
        defaults.subnets = "10.1.*";
        ZovTest::TempDir store;
        ZovTest::TestSettings caseSettings(QString::fromStdString(store.Path()), defaults);
        ZOV::SoftwareUpdatePresenter presenter(&caseSettings, &requests, &host);
        std::optional<CallbackArguments> seen;
        if (c.withCallback)
        {
            presenter.Request().m_url_number_callback = [&seen](int64_t extra, int argument, bool flag)
            {
                seen = CallbackArguments{extra, argument, flag};
                return 42;
            };
        }
        EXPECT_TRUE(presenter.Update()) << c.name;
        presenter.WaitForRequest();
        EXPECT_EQ(requests.Urls(), std::vector<std::string>{c.url}) << c.name;
        ASSERT_EQ(seen.has_value(), c.flag.has_value()) << c.name;
        if (seen)
        {
            EXPECT_EQ(seen->extra, 77) << c.name;
            EXPECT_EQ(seen->argument, 0) << c.name;
            EXPECT_EQ(seen->internalOrNotRelease, *c.flag) << c.name;
        }
    }
}

// Reverse lookups that wait until the test lets them go.
class BlockingHostInfo : public INetworkHostInfo
{
public:
    explicit BlockingHostInfo(std::shared_future<void> release) : m_release(std::move(release)) {}
    std::string GetDomainName(std::string) override
    {
        m_release.wait();
        return {};
    }
    std::vector<std::string> GetLocalAddresses() override { return {"192.0.2.1"}; }

private:
    std::shared_future<void> m_release;
};

TEST_F(SoftwareUpdatePresenterTest, SlowInternalNetworkTestNeverBlocksTheCallingThread)
{
    std::promise<void> release;
    SetNetworkHostInfo(std::make_unique<BlockingHostInfo>(release.get_future().share()));
    auto presenter = MakePresenter("https://127.0.0.1:9/u?n=");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(presenter->Update());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(http.Urls().empty());
    release.set_value();
    presenter->WaitForRequest();
    EXPECT_EQ(http.Urls(), std::vector<std::string>{"https://127.0.0.1:9/u?n=0"});
    EXPECT_NE(http.Threads()[0], std::this_thread::get_id());
}

TEST_F(SoftwareUpdatePresenterTest, MissingClientOrHostInformationIsRefusedWithACheck)
{
    ZovTest::ScopedLogCapture log;
    ZovTest::SettingsDefaults defaults;
    ZovTest::TestSettings store(QString::fromStdString(folder.Path()), defaults);
    ZOV::SoftwareUpdatePresenter noClient(&store, nullptr, &host);
    EXPECT_FALSE(noClient.Update());
    ZOV::SoftwareUpdatePresenter noHost(&store, &http, nullptr);
    EXPECT_FALSE(noHost.Update());
    ZOV::SoftwareUpdatePresenter noSettings(nullptr, &http, &host);
    EXPECT_FALSE(noSettings.Update());
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "m_request.m_p_http_request != nullptr: ",
                                  "m_request.m_p_host_info != nullptr: ", "m_p_settings != nullptr: "}));
    EXPECT_TRUE(http.Urls().empty());
}

TEST_F(SoftwareUpdatePresenterTest, QmlCallsUpdateAndReadsTheInfoObjects)
{
    auto presenter = MakePresenter("file:///tmp/update.xml");
    QSignalSpy completed(presenter.get(), &ZOV::SoftwareUpdatePresenter::isUpdateCompletedChanged);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("updater", presenter.get());
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property bool started: updater.Update()
            property bool completed: updater.isUpdateCompleted
            property bool newer: updater.product.isNewerVersionAvailable
            property string driver: updater.primaryDriver.latestVersion
            property string url: updater.secondaryDriver.latestVersionURL
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    EXPECT_TRUE(root->property("started").toBool());
    EXPECT_FALSE(root->property("completed").toBool());
    EXPECT_FALSE(root->property("newer").toBool());
    EXPECT_EQ(root->property("driver").toString(), "");
    EXPECT_EQ(root->property("url").toString(), "");
    EXPECT_EQ(completed.count(), 0) << "not completed before, so nothing to clear";
    EXPECT_EQ(http.Urls().size(), 1u);
}
} // namespace
