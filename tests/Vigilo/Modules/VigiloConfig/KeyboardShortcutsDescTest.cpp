/*
 * Exercises the reading, writing, comparing and default-filling of shortcuts kept as a JSON object
 * that maps action names to key texts. The table test reads each text into a chapter that already
 * holds one entry, then compares the result, the logged messages and the entries left behind. The
 * other tests take up a single entry's checks, equality, the spelling used on write, the defaults
 * and copying. Expected messages are spelled as the checked expressions, so they depend on
 * variable names in the tested code.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/KeyboardShortcutsDesc.h"

#include <gtest/gtest.h>

using ZOV::ShortcutAction;
using ZOV::Vigilo::KeyboardShortcutDesc;
using ZOV::Vigilo::KeyboardShortcutsDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
// Logged by the chapter after the entry's own message, so a failed entry leaves two messages, the
// cause first.
const char* const kEntryFailed = "shortcut.Read(shortcut_member.value, &shortcut_member.name): ";

struct ShortcutsCase
{
    const char* json;
    bool result;
    // Each entry as "<id>:<key text>".
    std::vector<std::string> entries;
    Messages messages;
};

// Keeps the chapter's order and its duplicates, because the table tells "5:C", "5:D" from a merged
// or sorted list.
std::vector<std::string> Describe(const KeyboardShortcutsDesc& chapter)
{
    std::vector<std::string> entries;
    for (const KeyboardShortcutDesc& shortcut : chapter.m_shortcuts)
        entries.push_back(std::to_string(shortcut.m_action.m_id) + ":" + shortcut.m_keys.ToString());
    return entries;
}

TEST(KeyboardShortcutsDescTest, ReadTable)
{
    // Action names match whatever their case and outer spaces, while key text in lower case is
    // refused. A bad entry is skipped and reading goes on: with the unknown "Next frame" in the
    // middle, entries 5 and 6 are kept and the result is false. The "Nothing" row has a bad name
    // and a bad value but logs just the name, which is checked first.
    const ShortcutsCase cases[] = {
        {R"({"keyboard_shortcuts": {"Capture frame": "CTRL+SHIFT+C"}})", true, {"5:CTRL+SHIFT+C"}, {}},
        {R"({"keyboard_shortcuts": {"  capture FRAME ": "SHIFT+CTRL+C"}})", true, {"5:CTRL+SHIFT+C"}, {}},
        {R"({"keyboard_shortcuts": {"Toggle play/pause": "DISABLED"}})", true, {"7:DISABLED"}, {}},
        {R"({})", true, {}, {}},
        {R"({"keyboard_shortcuts": {}})", true, {}, {}},
        {R"({"keyboard_shortcuts": []})", false, {}, {"jval[g_shortcuts_member].IsObject(): "}},
        {R"({"keyboard_shortcuts": "CTRL+C"})", false, {}, {"jval[g_shortcuts_member].IsObject(): "}},
        {R"({"keyboard_shortcuts": {"Capture frame": "CTRL+C", "Next frame": "N", "Capture trace": "T"}})",
         false,
         {"5:CTRL+C", "6:T"},
         {"m_action.FromString(action_name): ", kEntryFailed}},
        {R"({"keyboard_shortcuts": {"Capture frame": 5}})", false, {}, {"jval.IsString(): ", kEntryFailed}},
        {R"({"keyboard_shortcuts": {"Capture frame": "ctrl+c"}})",
         false,
         {},
         {"m_keys.FromString(jval.GetString()): ", kEntryFailed}},
        {R"({"keyboard_shortcuts": {"Nothing": 5}})",
         false,
         {},
         {"m_action.FromString(action_name): ", kEntryFailed}},
        // Duplicates are kept in file order.
        {R"({"keyboard_shortcuts": {"Capture frame": "C", "CAPTURE FRAME": "D"}})", true, {"5:C", "5:D"}, {}},
        {R"({"keyboard_shortcuts": {"Capture frame": ""}})", true, {"5:"}, {}},
        {R"(null)", false, {"1:X"}, {"jval.IsObject(): "}},
    };
    for (const ShortcutsCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        KeyboardShortcutsDesc chapter(false);
        // The stale entry shows when the old list is dropped: an object without the key empties
        // it, while a text that is no object leaves "1:X" in place.
        KeyboardShortcutDesc stale;
        stale.m_action = ShortcutAction(1);
        stale.m_keys.FromString("X");
        chapter.m_shortcuts.push_back(stale);
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(Describe(chapter), c.entries);
    }
}

TEST(KeyboardShortcutsDescTest, EntryChecksNameFirst)
{
    const rapidjson::Document value = ZovTest::Parse(R"("CTRL+C")");
    const rapidjson::Document number = ZovTest::Parse("5");
    ZovTest::ScopedLogCapture capture;
    KeyboardShortcutDesc shortcut;
    // A null name pointer is reported before the pointer is followed; a name of another kind is a
    // separate refusal.
    EXPECT_FALSE(shortcut.Read(value, nullptr));
    EXPECT_FALSE(shortcut.Read(value, &number));
    EXPECT_EQ(capture.Messages(), (Messages{"jname: ", "jname->IsString(): "}));
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::Vigilo::KeyboardShortcutDesc::Read");
}

TEST(KeyboardShortcutsDescTest, EqualityFollowsOrderButNotTheSwitch)
{
    // The parsed document is a temporary that dies with the Read statement, so the later
    // comparisons work on what the chapter took out of it.
    const auto read = [](const char* json)
    {
        KeyboardShortcutsDesc chapter(false);
        chapter.Read(ZovTest::Parse(json), nullptr);
        return chapter;
    };
    const KeyboardShortcutsDesc ab =
        read(R"({"keyboard_shortcuts": {"Capture frame": "C", "Capture trace": "T"}})");
    const KeyboardShortcutsDesc ba =
        read(R"({"keyboard_shortcuts": {"Capture trace": "T", "Capture frame": "C"}})");
    EXPECT_TRUE(ab != ba);
    // Both sides mean no key, so they compare equal although an empty text prints as "" and the
    // other as "DISABLED".
    EXPECT_TRUE(read(R"({"keyboard_shortcuts": {"Capture frame": ""}})") ==
                read(R"({"keyboard_shortcuts": {"Capture frame": "DISABLED"}})"));
}

TEST(KeyboardShortcutsDescTest, WriteNamesActionsAsTheUiDoes)
{
    KeyboardShortcutsDesc chapter(false);
    // The odd case and spacing are not kept: the write below uses the action's own name and puts
    // CTRL before SHIFT.
    ASSERT_TRUE(chapter.Read(ZovTest::Parse(R"({"keyboard_shortcuts": {
        " capture FRAME": "SHIFT+C+CTRL", "change hud DISPLAY mode": "DISABLED"}})"),
                             nullptr));
    EXPECT_EQ(
        ZovTest::WriteChapter(chapter),
        R"({"keyboard_shortcuts":{"Capture frame":"CTRL+SHIFT+C","Change HUD display mode":"DISABLED"}})");
    KeyboardShortcutsDesc empty(false);
    EXPECT_EQ(ZovTest::WriteChapter(empty), R"({"keyboard_shortcuts":{}})");

    // Opened after the successful writes, so the one expected message belongs to the array parent.
    ZovTest::ScopedLogCapture capture;
    rapidjson::Document array;
    array.SetArray();
    EXPECT_FALSE(chapter.Write(array, array));
    EXPECT_EQ(capture.Messages(), Messages{"jparent.IsObject(): "});
}

TEST(KeyboardShortcutsDescTest, DefaultsWriteAndReadBack)
{
    KeyboardShortcutsDesc defaults(true);
    // The ids are not consecutive: 26 entries run from id 1 to id 27, and index 3 already holds id
    // 5.
    ASSERT_EQ(defaults.m_shortcuts.size(), 26u);
    EXPECT_EQ(defaults.m_shortcuts.front().m_action.m_id, 1u);
    EXPECT_EQ(defaults.m_shortcuts[3].m_action.m_id, 5u);
    EXPECT_EQ(defaults.m_shortcuts.back().m_action.m_id, 27u);

    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(defaults.Write(document, document));
    const rapidjson::Value& written = document["keyboard_shortcuts"];
    ASSERT_EQ(written.MemberCount(), 26u);
    EXPECT_STREQ(written.MemberBegin()->name.GetString(), "Change HUD display mode");
    EXPECT_STREQ(written.MemberBegin()->value.GetString(), "CTRL+F1");

    KeyboardShortcutsDesc read(false);
    EXPECT_TRUE(read.Read(document, nullptr));
    // The second chapter started without entries, so equality proves that the written JSON carries
    // the whole list.
    EXPECT_TRUE(read == defaults);
}

TEST(KeyboardShortcutsDescTest, FillDefaultsAddsOnlyMissingActions)
{
    KeyboardShortcutsDesc chapter(false);
    ASSERT_TRUE(chapter.Read(ZovTest::Parse(R"({"keyboard_shortcuts": {"Capture trace": "A"}})"), nullptr));
    chapter.FillDefaultShortcuts();
    // The entry read for id 6 counts toward the 26, so 25 are appended behind it. It keeps its
    // place and its key "A", and the added ones begin with id 1.
    ASSERT_EQ(chapter.m_shortcuts.size(), 26u);
    EXPECT_EQ(chapter.m_shortcuts[0].m_action.m_id, 6u);
    EXPECT_EQ(chapter.m_shortcuts[0].m_keys.ToString(), "A");
    EXPECT_EQ(chapter.m_shortcuts[1].m_action.m_id, 1u);
}

TEST(KeyboardShortcutsDescTest, CopyStartsWithAnEmptyNameBuffer)
{
    KeyboardShortcutDesc shortcut;
    shortcut.m_action = ShortcutAction(5);
    shortcut.m_name_buffer = "buffer";
    // Copy construction drops the name buffer and keeps the action, while the assignment further
    // down carries the buffer over.
    const KeyboardShortcutDesc copy(shortcut);
    EXPECT_EQ(copy.m_name_buffer, "");
    EXPECT_EQ(copy.m_action.m_id, 5u);
    KeyboardShortcutDesc assigned;
    assigned = shortcut;
    EXPECT_EQ(assigned.m_name_buffer, "buffer");
}
} // namespace
