/*
 * Fixes the texts, type tags and load-time globals that other code relies on, and tests the flush
 * hook table and the registry store. Globals such as g_logFlags get their value before main, so
 * one test starts its own executable again with a prepared store to observe them. The
 * RegistryStore fixture instead points XDG_CONFIG_HOME at a temporary folder, and
 * ReadRegistryDword then reads the INI file written there. Tags are checked with an independent
 * hash, so a change of text or of algorithm shows up.
 */
#include "TempDir.h"

#include "Utils/Threads/ThreadObject.h"
#include "Utils/Utils/CommonMessages.h"
#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/Registry.h"
#include "Utils/Utils/StartupSettings.h"
#include "Utils/Utils/TypeTags.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

using namespace OS_UTILS;

namespace
{
// FNV-1a in 64 bits: XOR the byte, then multiply, with overflow wrapping modulo 2^64. Bytes are
// taken as unsigned, since a negative char would be sign-extended and alter the upper bits. Empty
// text returns the start value unchanged.
uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// Points the registry store at a fresh folder for one test.
class RegistryStore : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copied at once, because the setenv below may invalidate the string that getenv returned.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", m_old.c_str(), 1); }

    // Replaces the whole store. The file name and its place below the config folder must match
    // what the registry code looks for.
    void WriteHive(const std::string& text) { m_dir.WriteFile("Quorvel/registry-HKCU.ini", text); }

    ZovTest::TempDir m_dir;
    std::string m_old;
};

// Each N yields a separate function with its own address, which gives the hook test as many
// distinguishable hooks as it needs.
template<int N> void Hook() {}
} // namespace

TEST(SharedTexts, CommonMessages)
{
    // The table holds pointers to the globals, so the comparison reads the shared strings
    // themselves.
    const std::pair<const std::string*, std::string> cases[] = {
        {&CommonMessages::OutdatedFileFormat, "Outdated file format. Recapture the file."},
        {&CommonMessages::ConnectionToHostFailed, "Connection to host failed."},
        {&CommonMessages::SoftwareUpdateXmlParseFailed,
         "Failed to parse software update XML. Contact the Trellan support team."},
        {&CommonMessages::ConnectionToProxyFailed, "Connection to proxy failed."},
        {&CommonMessages::HttpRequestFailed, "HTTP request to web service failed: "},
        {&CommonMessages::SendFeedbackFailed, "Attempt to send feedback failed."},
        {&CommonMessages::FeedbackSent, "Feedback has been sent successfully."},
        {&CommonMessages::ConnectionTimedOut, "Connection timed out."},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(*text, expected);
}

TEST(SharedTexts, MetricStatusMessages)
{
    const std::map<uint64_t, std::wstring> expected = {
        {0, L""},
        {1, L"Metric collection aborted.\nSet application on foreground."},
        {2, L"Metric is not available\nin time-based mode"},
        {3, L"Metric collection aborted.\nTo resume, detach Tessary."},
        {4, L"Metric collection aborted.\nTo resume, close the frame\n in Quillet."},
        {5, L"Metric is collected by application. Disable \n\"GPU metrics collection by target "
            L"application\"\nin Vigilo Options."},
        {6, L"Metric collection aborted. \nTo resume, close other running applications."},
        {7, L"Metric is not available \nfor the current API/HW version."},
        {8, L"Enable System-wide Time-based \nmetrics in Vigilo Options."},
        {9, L"Metric collection aborted. Enable System-wide \nTime-based metrics in Vigilo \nOptions or "
            L"restart application."},
    };
    // Comparing whole maps also catches an added or missing key. Line breaks and the spaces around
    // them are part of the texts.
    EXPECT_EQ(MetricStatusMessages, expected);
    EXPECT_EQ(MetricStatusMessages.count(10), 0u);
}

TEST(SharedTexts, LoadTimeValues)
{
    EXPECT_EQ(g_productRegistryKey, L"Software\\Quorvel\\ZOV\\20.1");
    EXPECT_EQ(g_crashDumpName, L"CrashDump");
    EXPECT_EQ(g_machineEnvironmentKey, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
    EXPECT_EQ(g_userEnvironmentKey, L"Environment");
    EXPECT_EQ(g_listSeparator, ",");
    EXPECT_EQ(g_listSeparatorAlternative, ";");
    // The test's fresh config home holds no registry store: the flags are the default.
    EXPECT_EQ(g_logFlags, 0u);
    // The initialisers run on the main thread, which runs the tests too.
    EXPECT_EQ(g_loadingThreadId, CurrentThreadId());
    EXPECT_EQ(g_debugHelpFunctions.m_pRtlCaptureStackBackTrace, nullptr);
    EXPECT_EQ(g_debugHelpFunctions.m_pSymFromAddr, nullptr);
    EXPECT_EQ(g_debugHelpFunctions.m_pSymGetLineFromAddr64, nullptr);
    EXPECT_EQ(g_debugHelpFunctions.m_pSymInitialize, nullptr);
    EXPECT_EQ(g_debugHelpFunctions.m_pRtlNtStatusToDosError, nullptr);
    EXPECT_FALSE(g_debugHelpFunctions.m_dbgHelp.IsLoaded());
}

// The flags are read before main: a child process started with a store in place shows them.
TEST(SharedTexts, LogFlagsAreReadWhileLoading)
{
    // The test plays two parts. The parent finds this variable unset and goes on to start a child;
    // the child finds it set, compares and returns, which also stops it from starting further
    // children.
    if (const char* expected = std::getenv("ZOV_EXPECTED_LOG_FLAGS"))
    {
        EXPECT_EQ(g_logFlags, std::stoul(expected));
        return;
    }
    ZovTest::TempDir dir;
    // The store says 0x15 and the child is told to expect 21, the same number in decimal, because
    // std::stoul reads base 10 by default.
    dir.WriteFile("Quorvel/registry-HKCU.ini", "[Software/Quorvel/ZOV/20.1]\nZovLogFlags=0x15\n");
    const pid_t child = fork();
    if (child == 0)
    {
        // Set after fork, so the parent's environment stays as it was, and before execl, so the
        // new program's initialisers already see the store.
        setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
        setenv("ZOV_EXPECTED_LOG_FLAGS", "21", 1);
        // Runs this executable afresh, which repeats the loading, and the filter confines it to
        // this one test. The second argument is just the program name it sees.
        execl("/proc/self/exe", "SharedTextsTests", "--gtest_filter=SharedTexts.LogFlagsAreReadWhileLoading",
              static_cast<char*>(nullptr));
        // Reached only if execl fails; the code then makes the parent's check fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A Google Test program exits with 0 when its tests pass, so the child's comparison decides
    // this one.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SharedTexts, TypeTagsInOrderOfDeclaration)
{
    // The C++ type names are fixed literals such as "unsigned __int64", whatever the platform
    // calls the type. StdStringType is the exception: it follows typeid, so its text and hash
    // depend on the compiler.
    const std::pair<const HashedName*, std::string> tags[] = {
        {&TypeTags::Action, "action"},
        {&TypeTags::ApiCall, "apicall"},
        {&TypeTags::ApiCalls, "apicalls"},
        {&TypeTags::ApiLog, "apilog"},
        {&TypeTags::Item, "item"},
        {&TypeTags::Bitmask32, "bitmask32"},
        {&TypeTags::Bitmask64, "bitmask64"},
        {&TypeTags::Bitmask8, "bitmask8"},
        {&TypeTags::Bool, "bool"},
        {&TypeTags::BoolType, "bool"},
        {&TypeTags::CallDescription, "call-description"},
        {&TypeTags::CallRange, "call-range"},
        {&TypeTags::CallStatistic, "call-statistic"},
        {&TypeTags::Count, "count"},
        {&TypeTags::CustomCaption, "custom-caption"},
        {&TypeTags::DescHolder, "desc-holder"},
        {&TypeTags::Double, "double"},
        {&TypeTags::DoubleType, "double"},
        {&TypeTags::Enum, "enum"},
        {&TypeTags::EventRange, "event-range"},
        {&TypeTags::IsExpanded, "is-expanded"},
        {&TypeTags::Float, "float"},
        {&TypeTags::FloatType, "float"},
        {&TypeTags::Group, "group"},
        {&TypeTags::Hash64, "hash64"},
        {&TypeTags::Id, "id"},
        {&TypeTags::InCaption, "in-caption"},
        {&TypeTags::Index, "index"},
        {&TypeTags::ShortType, "short"},
        {&TypeTags::Int16, "int16"},
        {&TypeTags::IntType, "int"},
        {&TypeTags::Int32, "int32"},
        {&TypeTags::Int64Type, "__int64"},
        {&TypeTags::Int64, "int64"},
        {&TypeTags::SignedCharType, "signed char"},
        {&TypeTags::Int8, "int8"},
        {&TypeTags::IsEditable, "_is-editable"},
        {&TypeTags::IsVisible, "_is-visible"},
        {&TypeTags::MaxValue, "max-value"},
        {&TypeTags::MetricDescriptor, "metric-descriptor"},
        {&TypeTags::MetricTotal, "metric-total"},
        {&TypeTags::MetricValueType, "class Metric::Value"},
        {&TypeTags::MetricValueVectorType,
         "class std::vector<class Metric::Value,class std::allocator<class Metric::Value> >"},
        {&TypeTags::MinValue, "min-value"},
        {&TypeTags::Name, "name"},
        {&TypeTags::RangeType, "struct Range"},
        {&TypeTags::Empty, ""},
        {&TypeTags::StackTrace, "stack_trace"},
        {&TypeTags::State, "state"},
        {&TypeTags::States, "states"},
        {&TypeTags::StdStringType, typeid(std::string).name()},
        {&TypeTags::Type, "type"},
        {&TypeTags::TypeId, "type-id"},
        {&TypeTags::ItemType, "type"},
        {&TypeTags::Types, "types"},
        {&TypeTags::UiIndexRange, "ui-index-range"},
        {&TypeTags::UnsignedShortType, "unsigned short"},
        {&TypeTags::UInt16, "uint16"},
        {&TypeTags::UnsignedIntType, "unsigned int"},
        {&TypeTags::UInt32, "uint32"},
        {&TypeTags::UnsignedInt64Type, "unsigned __int64"},
        {&TypeTags::UInt64, "uint64"},
        {&TypeTags::UnsignedCharType, "unsigned char"},
        {&TypeTags::UInt8, "uint8"},
        {&TypeTags::Value, "value"},
        {&TypeTags::ValueType, "value-type"},
        {&TypeTags::ItemValue, "value"},
    };
    // A tag added to the table must raise this number too. The assertion guards against an entry
    // lost from the list.
    ASSERT_EQ(std::size(tags), 67u);
    for (const auto& [tag, text] : tags)
    {
        EXPECT_EQ(tag->GetName(), text);
        EXPECT_EQ(tag->GetHash(), Fnv1a(text)) << text;
    }
    EXPECT_EQ(TypeTags::Empty.GetHash(), 0xcbf29ce484222325ull);
    // Tags compare by content, so Bool and BoolType, both "bool", are equal while remaining two
    // separate objects.
    EXPECT_EQ(TypeTags::Bool, TypeTags::BoolType);
    EXPECT_NE(&TypeTags::Bool, &TypeTags::BoolType);
}

TEST(FlushHooks, EightSlots)
{
    EXPECT_FALSE(UnregisterFlushHook(&Hook<0>)) << "never registered";
    const FlushHook hooks[] = {&Hook<1>, &Hook<2>, &Hook<3>, &Hook<4>,
                               &Hook<5>, &Hook<6>, &Hook<7>, &Hook<8>};
    for (const FlushHook hook : hooks)
        EXPECT_TRUE(RegisterFlushHook(hook));
    // All eight slots are taken, so a ninth hook is refused rather than replacing an earlier one.
    EXPECT_FALSE(RegisterFlushHook(&Hook<9>));
    EXPECT_TRUE(UnregisterFlushHook(&Hook<3>));
    EXPECT_FALSE(UnregisterFlushHook(&Hook<3>));
    EXPECT_TRUE(RegisterFlushHook(&Hook<9>)) << "a freed slot is taken again";
    EXPECT_TRUE(UnregisterFlushHook(&Hook<9>));
    // Hook<3> was removed above and must answer false, the other seven true. The hooks are
    // registered outside the test object, so they have to be taken out again to free their slots.
    for (const FlushHook hook : hooks)
        EXPECT_EQ(UnregisterFlushHook(hook), hook != &Hook<3>);
}

TEST_F(RegistryStore, ReadRegistryDword)
{
    // Line ends are mixed on purpose, and spaces around "=" must not matter. Elsewhere sits under
    // a different key and therefore must not be found.
    WriteHive("; the product's settings\r\n"
              "[Software/Quorvel/Other]\r\n"
              "Elsewhere=7\r\n"
              "[Software/Quorvel/ZOV/20.1]\r\n"
              "Decimal = 42\r\n"
              "Hex=0x2A\r\n"
              "Binary4=hex:01,02,03,04\r\n"
              "Binary2=hex:01,02\n"
              "Binary5=hex:01,02,03,04,05\n"
              "Empty=hex:\n"
              "Qword=0x100000000\n"
              "MaxDword=4294967295\n"
              "Char=\"a\"\n"
              "Text=\"ab\"\n"
              "Garbage=12abc\n"
              "BadHex=hex:1g\n"
              "Negative=-1\n");
    // Binary data is read with the low byte first: 01,02,03,04 gives 0x04030201, two bytes give
    // 0x0201 and none gives 0, but five are too many. Numbers must fit 32 bits, so 4294967295
    // passes and 0x100000000 does not. A one-character string gives its character code, 0x61 for
    // "a".
    const struct
    {
        std::wstring name;
        uint32_t expected;
    } cases[] = {
        {L"Decimal", 42},          {L"Hex", 42},      {L"hEX", 42},     {L"Binary4", 0x04030201},
        {L"Binary2", 0x0201},      {L"Binary5", 99},  {L"Empty", 0},    {L"Qword", 99},
        {L"MaxDword", 0xFFFFFFFF}, {L"Char", 0x61},   {L"Text", 99},    {L"Garbage", 99},
        {L"BadHex", 99},           {L"Negative", 99}, {L"Missing", 99}, {L"Elsewhere", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadRegistryDword(c.name, 99), c.expected) << std::string(c.name.begin(), c.name.end());
}

TEST_F(RegistryStore, MissingKeyOrStoreGivesTheDefault)
{
    EXPECT_EQ(ReadRegistryDword(L"ZovLogFlags", 5), 5u) << "no store";
    // A key for the neighbouring version 20.0 must not stand in for 20.1.
    WriteHive("[Software/Quorvel/ZOV/20.0]\nZovLogFlags=1\n");
    EXPECT_EQ(ReadRegistryDword(L"ZovLogFlags", 5), 5u) << "no key";
    // Backslashes are accepted in the section name as well. The new result also shows that the
    // store is read again on a later call and not remembered from the earlier ones.
    WriteHive("[software\\quorvel\\zov\\20.1]\nZovLogFlags=1\n");
    EXPECT_EQ(ReadRegistryDword(L"ZovLogFlags", 5), 1u) << "key paths compare without case";
}
