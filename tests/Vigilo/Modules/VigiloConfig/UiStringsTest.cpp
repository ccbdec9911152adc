/*
 * Checks the string table that GetUiStrings hands out by reference. Entries are looked up by
 * number through Text, which gives a pointer to the text, or null where a number has none; two
 * pairs of name maps and one wide string are read straight from the table's members. The last test
 * has several threads ask for the table at once and expects one shared address, so callers may
 * keep the reference and compare tables by pointer.
 */
#include "Vigilo/Modules/VigiloConfig/UiStrings.h"

#include <gtest/gtest.h>

#include <thread>

using ZOV::Vigilo::GetUiStrings;
using ZOV::Vigilo::UiStringTable;

namespace
{
TEST(UiStringsTest, EntriesByNumber)
{
    const UiStringTable& table = GetUiStrings();
    // A sample of entries picked by number, not the full table. Numbers are part of the contract:
    // inserting a text in the middle would shift later ones and fail here. Empty texts, as at 59
    // and 123, are real entries and differ from a null one.
    const std::pair<size_t, const char*> entries[] = {
        {0, "Selected folder is not writable"},
        {4, "Vigilo"},
        {6, "OK"},
        {9, "An unknown client %s (%s) is attempting to connect. Do you want to accept the connection?"},
        {14, "Unknown metric: \"%s\""},
        {18, "Accept always"},
        {22, "Universal Windows Applications"},
        {25,
         "To enable keyboard shortcuts in started applications, open \"Security & Privacy\" -> \"Privacy\" "
         "preference pane,\nselect \"Accessibility\" from the left list and allow access for "
         "\"Quorvel\xC2\xAE "
         "Vigilo\"."},
        {26, "OK"},
        {27, "Cancel"},
        {30, "Overrides Keyboard Shortcuts"},
        {31, "Change HUD display mode"},
        {38, "Next frame"},
        {46, "Disable Alpha Blending"},
        {58, "Create keyframe in stream"},
        {59, ""},
        {60, "Exit"},
        {61, "IP Address : "},
        {66, "Options"},
        {67, "App Start"},
        {69, "Running"},
        {81, "Tracing is only available for the last started application "},
        {83, "Tessary is attached"},
        {89, "Press \"%s\" to start/stop stream capture."},
        {90, "=="},
        {95, ">="},
        {99, "System Trace"},
        {102, "Terminate"},
        {103, "ZOV Domains"},
        {104, "User Tavro Domains"},
        {105, "SwapBuffers"},
        {112, "ExecuteCommandLists"},
        {113, "Unknown startup error"},
        {122, "You have System Integrity Protection enabled. If any issues occur, turn off SIP by calling "
              "\"csrutil disable\" from OS X Recovery mode."},
        {123, ""},
        {126, "Error: "},
        {127, "\"Auto-detect launched applications\" cannot be enabled due to the following reason(s):"},
        {141,
         "Enabled hardware CPU metrics may affect other profiling tools, such as Quorvel\xC2\xAE "
         "Sarvek\xE2\x84\xA2, Microsoft Visual Studio*, etc. To disable hardware CPU metrics, reboot your "
         "system."},
        {142, "Due to an error, hardware GPU metrics will not be available.\n\nPlease try checking your "
              "permissions and/or file locks for the folder specified above."},
    };
    for (const auto& [number, text] : entries)
    {
        SCOPED_TRACE(number);
        // ASSERT, not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(table.Text(number), nullptr);
        EXPECT_EQ(*table.Text(number), text);
    }
    size_t texts = 0;
    for (size_t number = 0; number < UiStringTable::kEntryCount; ++number)
        texts += table.Text(number) != nullptr ? 1 : 0;
    // Exactly three numbers inside the table have no text.
    EXPECT_EQ(texts, UiStringTable::kEntryCount - 3);
    // Four numbers give null, yet the count above leaves room for three inside the table, so the
    // largest, 143, lies past the end: Text answers null there too.
    for (size_t number : {23u, 24u, 82u, 143u})
        EXPECT_EQ(table.Text(number), nullptr) << number;
}

TEST(UiStringsTest, MapsAndWideEntry)
{
    const UiStringTable& table = GetUiStrings();
    EXPECT_EQ(table.m_api_names.m_first.at(4), "Vulkan");
    EXPECT_EQ(table.m_api_names.m_second.at(3), "OGL");
    EXPECT_EQ(table.m_view_names.m_first.at(5), "Frame");
    // Keys 1 and 3 share one text, so the text can't serve to find the key again.
    EXPECT_EQ(table.m_view_names.m_second.at(1), "Trace");
    EXPECT_EQ(table.m_view_names.m_second.at(3), "Trace");
    EXPECT_EQ(table.m_view_names.m_second.size(), 6u);
    EXPECT_EQ(
        table.m_hud_affects_metrics,
        L"Metrics can be affected by HUD overlay.  \nTo get accurate metrics, hide HUD and use Tessary.");
}

TEST(UiStringsTest, ConcurrentFirstUseBuildsOneTable)
{
    const UiStringTable* seen[4] = {};
    std::vector<std::thread> threads;
    // The loop variable is a reference to an array element, so each thread writes its own slot and
    // no lock is needed. The joins below make those writes visible before the slots are compared.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &GetUiStrings(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const UiStringTable* table : seen)
        EXPECT_EQ(table, &GetUiStrings());
}
} // namespace
