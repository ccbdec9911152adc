/*
 * Pins the text side of keyboard shortcuts: key names and codes, parsing and printing of
 * combinations, action names, the default shortcuts, the string helpers and the hardware unit
 * tree. A combination is split at plus signs, each piece is trimmed and looked up by name, and the
 * codes land in an ordered set, so printing follows code order and not typing order. Codes and
 * action ids are spelled out as numbers, so renumbering a table shows up here at once.
 */
#include "Vigilo/Modules/VigiloConfig/KeyboardShortcut.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace ZOV;
using Codes = std::set<KeyCode>;
using Pieces = std::vector<std::string>;

namespace
{
TEST(KeyNameTableTest, RowsAndReverse)
{
    const auto& names = GetKeyNameTable();
    // Codes run from 1 to 113 and 53 has no row, which leaves 112.
    EXPECT_EQ(names.size(), 112u);
    EXPECT_EQ(names.count(53), 0u);
    EXPECT_EQ(names.begin()->first, 1);
    EXPECT_EQ(names.rbegin()->first, 113);
    // The rows mostly mark the ends of runs, from which other codes follow: letters go from 24 to
    // 49, so C is 24 + 2 = 26, and digits go from 12 to 21, so 4 is 12 + 4 = 16.
    const std::pair<KeyCode, const char*> rows[] = {
        {1, "WIN"}, {5, "MENU"}, {7, "'"},        {11, "/"},        {12, "0"},        {21, "9"},
        {22, ";"},  {24, "A"},   {49, "Z"},       {51, "\\"},       {54, "ESC"},      {72, "PAUSE"},
        {73, "F1"}, {97, "F25"}, {98, "NUMPAD0"}, {107, "NUMPAD9"}, {108, "NUMPAD."}, {113, "NUMPAD="},
    };
    for (const auto& [code, name] : rows)
        EXPECT_EQ(names.at(code), name) << code;
    const auto& codes = GetKeyCodeTable();
    // Equal sizes mean that no two codes share a name; a repeated name would collapse into one
    // entry of the reverse table.
    EXPECT_EQ(codes.size(), 112u);
    for (const auto& [code, name] : names)
        EXPECT_EQ(codes.at(name), code);
}

struct KeysCase
{
    const char* text;
    bool result;
    // These are the codes held after the call, including those stored before a bad piece was met,
    // as in "CTRL+c", which fails but leaves 2 behind.
    Codes codes;
    bool enabled;
    const char* written; // null when the combination is not meaningful
};

TEST(ShortcutKeysTest, ParseAndPrintTable)
{
    // A trailing plus is accepted because splitting drops an empty last piece, while "+CTRL" and
    // "CTRL++A" contain an empty piece that matches no key. "CTRL+ " fails too: its last piece is
    // a blank, which is not dropped but trimmed to nothing. Key names are case-sensitive. DISABLED
    // counts only as the whole text, without blanks around it or other keys beside it.
    const KeysCase cases[] = {
        {"CTRL+SHIFT+C", true, {2, 4, 26}, true, "CTRL+SHIFT+C"},
        {" CTRL + SHIFT + C ", true, {2, 4, 26}, true, "CTRL+SHIFT+C"},
        {"\tCTRL+\r\nC", true, {2, 26}, true, "CTRL+C"},
        {"C+SHIFT+CTRL", true, {2, 4, 26}, true, "CTRL+SHIFT+C"},
        {"CTRL+C+C", true, {2, 26}, true, "CTRL+C"},
        {"WIN+ALT+CTRL+A", true, {1, 2, 3, 24}, true, "WIN+CTRL+ALT+A"},
        {"MENU+SHIFT+ALT+CTRL+WIN+F25", true, {1, 2, 3, 4, 5, 97}, true, "WIN+CTRL+ALT+SHIFT+MENU+F25"},
        {"CTRL+\\", true, {2, 51}, true, "CTRL+\\"},
        {"NUMPAD=+NUMPAD.", true, {108, 113}, true, "NUMPAD.+NUMPAD="},
        {"CTRL+", true, {2}, true, "CTRL"},
        {"", true, {}, true, ""},
        {"DISABLED", true, {}, false, "DISABLED"},
        {"ctrl+c", false, {}, true, nullptr},
        {"CTRL+c", false, {2}, true, nullptr},
        {"+CTRL", false, {}, true, nullptr},
        {"CTRL++A", false, {2}, true, nullptr},
        {"CTRL+ ", false, {2}, true, nullptr},
        {"+", false, {}, true, nullptr},
        {"disabled", false, {}, true, nullptr},
        {" DISABLED", false, {}, true, nullptr},
        {"DISABLED+A", false, {}, true, nullptr},
        {"CTRL+PLUS", false, {2}, true, nullptr},
    };
    for (const KeysCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShortcutKeys keys;
        // Code 6 and the inverted switch are stale on purpose: they show that parsing replaces
        // both the codes and the switch, even when it fails.
        keys.m_key_codes = {6};
        keys.m_enabled = !c.enabled;
        EXPECT_EQ(keys.FromString(c.text), c.result);
        EXPECT_EQ(keys.m_key_codes, c.codes);
        EXPECT_EQ(keys.m_enabled, c.enabled);
        if (c.written != nullptr)
        {
            EXPECT_EQ(keys.ToString(), c.written);
        }
    }
}

TEST(ShortcutKeysTest, PrintSkipsUnknownCodesAndIgnoresKeysWhenDisabled)
{
    ShortcutKeys keys;
    // Neither 53 nor 200 has a name; both are left out of the text without a stray plus sign.
    keys.m_key_codes = {2, 53, 200, 26};
    EXPECT_EQ(keys.ToString(), "CTRL+C");
    // The codes remain in the set while the switch is off; just the printed text changes.
    keys.m_enabled = false;
    EXPECT_EQ(keys.ToString(), "DISABLED");
}

TEST(ShortcutActionTest, NamesAndLookup)
{
    // Lookup ignores case and outer whitespace, so text typed by hand still finds its action.
    const std::pair<const char*, uint64_t> found[] = {
        {"Capture frame", 5},
        {"capture FRAME", 5},
        {" \tCapture frame\r\n ", 5},
        {"Change HUD display mode", 1},
        {"start/stop STREAM capture", 8},
        {"Create keyframe in stream", 9},
        {"Disable Texture Filtering", 17},
        {"Disable Z-Write", 19},
        {"Disable Alpha Blending", 20},
        {"Disable Alpha Test", 21},
        {"Rasterization Discard", 27},
    };
    for (const auto& [text, id] : found)
    {
        ShortcutAction action;
        EXPECT_TRUE(action.FromString(text)) << text;
        EXPECT_EQ(action.m_id, id) << text;
    }
    // Inner blanks are not collapsed and the whole name has to match, so a doubled space or an
    // extra word is refused.
    for (const char* text : {"Next frame", "", "Capture  frame", "Capture frame x"})
    {
        // Starting from 3 shows that a failed lookup keeps the former id.
        ShortcutAction action(3);
        EXPECT_FALSE(action.FromString(text)) << text;
        EXPECT_EQ(action.m_id, 3u);
    }
    // Ids 0 and 28 lie just outside the named range of 1 to 27 and give an empty name, not an
    // error.
    EXPECT_EQ(ShortcutActionName(ShortcutAction(0)), "");
    EXPECT_EQ(ShortcutActionName(ShortcutAction(4)), "Change metric group");
    EXPECT_EQ(ShortcutActionName(ShortcutAction(8)), "Start/Stop stream capture");
    EXPECT_EQ(ShortcutActionName(ShortcutAction(28)), "");
    EXPECT_EQ(GetActionNameTable().size(), 27u);

    // The list holds the 27 named actions plus id 0, and each position equals its id, so it can be
    // indexed by id directly.
    const auto& all = AllShortcutActions();
    ASSERT_EQ(all.size(), 28u);
    for (size_t id = 0; id < all.size(); ++id)
        EXPECT_EQ(all[id].m_id, id);
}

// Every action by id with its name as the launcher writes it: the names are the member names of the
// file, so one wrong caption entry would make a shortcut unreadable.
TEST(ShortcutActionTest, EveryIdHasItsName)
{
    // The order matters: the entry at index i belongs to id i + 1, so "Capture frame" at index 4
    // is id 5.
    const char* const names[] = {"Change HUD display mode",
                                 "Change HUD location",
                                 "Change profiled device",
                                 "Change metric group",
                                 "Capture frame",
                                 "Capture trace",
                                 "Toggle play/pause",
                                 "Start/Stop stream capture",
                                 "Create keyframe in stream",
                                 "Disable all overrides",
                                 "Null Hardware",
                                 "Disable Draw Calls",
                                 "1x1 Scissor Rect",
                                 "Show Wireframe",
                                 "Texture 2x2",
                                 "Simple Pixel Shader",
                                 "Disable Texture Filtering",
                                 "Disable Z-Test",
                                 "Disable Z-Write",
                                 "Disable Alpha Blending",
                                 "Disable Alpha Test",
                                 "Cull None",
                                 "Cull Clockwise",
                                 "Cull Counter-Clockwise",
                                 "Overdraw Visualization",
                                 "FPS Limit",
                                 "Rasterization Discard"};
    const auto& table = GetActionNameTable();
    ASSERT_EQ(table.size(), std::size(names));
    for (uint64_t id = 1; id <= std::size(names); ++id)
    {
        const std::string name = names[id - 1];
        EXPECT_EQ(table.at(id), name) << id;
        EXPECT_EQ(ShortcutActionName(ShortcutAction(id)), name) << id;
        // Going back from name to id also shows that the names stay distinct when case is ignored,
        // since otherwise one of two ids would come back wrong.
        ShortcutAction action;
        EXPECT_TRUE(action.FromString(name)) << name;
        EXPECT_EQ(action.m_id, id) << name;
    }
}

TEST(DefaultShortcutsTest, TableAndSlots)
{
    const auto& table = DefaultShortcutTable();
    ASSERT_EQ(table.size(), 26u);
    std::vector<uint64_t> ids;
    for (const KeyboardShortcut& shortcut : table)
    {
        ids.push_back(shortcut.m_action.m_id);
        EXPECT_TRUE(shortcut.m_keys.m_enabled);
        EXPECT_FALSE(shortcut.m_keys.m_key_codes.empty());
    }
    // Action 4 has no default shortcut, so the table holds 3 + 23 = 26 entries, in rising order of
    // id.
    std::vector<uint64_t> expected = {1, 2, 3};
    for (uint64_t id = 5; id <= 27; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids, expected);

    // Unlike the table, this result is indexed by action id, so ids without a default still need a
    // slot.
    const auto keys = DefaultShortcutKeys();
    const std::pair<uint64_t, const char*> defaults[] = {
        {1, "CTRL+F1"},      {2, "CTRL+F6"},     {3, "CTRL+F5"},     {5, "CTRL+SHIFT+C"}, {6, "CTRL+SHIFT+T"},
        {7, "CTRL+SHIFT+P"}, {8, "L"},           {9, "K"},           {10, "CTRL+ALT+K"},  {11, "CTRL+ALT+H"},
        {12, "CTRL+ALT+N"},  {13, "CTRL+ALT+4"}, {14, "CTRL+ALT+U"}, {15, "CTRL+ALT+5"},  {16, "CTRL+ALT+Y"},
        {17, "CTRL+ALT+F"},  {18, "CTRL+ALT+Z"}, {19, "CTRL+ALT+R"}, {20, "CTRL+ALT+L"},  {21, "CTRL+ALT+T"},
        {22, "CTRL+ALT+1"},  {23, "CTRL+ALT+2"}, {24, "CTRL+ALT+3"}, {25, "CTRL+ALT+V"},  {26, "CTRL+ALT+G"},
        {27, "CTRL+ALT+6"},
    };
    for (const auto& [id, text] : defaults)
        EXPECT_EQ(keys[id].ToString(), text) << id;
    // Comparing codes as well as text ties the defaults to the key numbering: CTRL is 2, ALT is 3
    // and the digit 4 is 16.
    EXPECT_EQ(keys[13].m_key_codes, (Codes{2, 3, 16}));
    EXPECT_EQ(keys[1].m_key_codes, (Codes{2, 73}));
    // The slots without a default are switched off and empty, so they print as DISABLED and not as
    // an empty text.
    for (uint64_t id : {0u, 4u})
    {
        EXPECT_FALSE(keys[id].m_enabled);
        EXPECT_TRUE(keys[id].m_key_codes.empty());
    }
}

TEST(KeyboardShortcutTest, EqualityIgnoresTheSwitch)
{
    KeyboardShortcut enabled;
    enabled.m_action = ShortcutAction(5);
    KeyboardShortcut disabled = enabled;
    // Comparing two shortcuts does not reveal a changed switch; code that cares about it has to
    // compare m_enabled itself. Differing key codes or actions do count.
    disabled.m_keys.m_enabled = false;
    EXPECT_TRUE(enabled == disabled);
    disabled.m_keys.m_key_codes = {2};
    EXPECT_TRUE(enabled != disabled);
    KeyboardShortcut other = enabled;
    other.m_action = ShortcutAction(6);
    EXPECT_TRUE(enabled != other);
}

TEST(TextHelpersTest, SplitString)
{
    // Each separator closes a piece, even an empty one, but the rest after the last separator
    // counts only if it has characters. So "+a++" gives an empty piece, "a" and another empty
    // piece, while an empty text gives no pieces at all.
    const std::pair<const char*, Pieces> cases[] = {
        {"a+b", {"a", "b"}}, {"+a++", {"", "a", ""}}, {"", {}},
        {"+", {""}},         {"abc", {"abc"}},        {"a+b+", {"a", "b"}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(SplitString(text, "+"), pieces) << text;
    // A longer separator is matched as a whole, so the two colons make one cut and leave no empty
    // piece between them.
    EXPECT_EQ(SplitString("a::b", "::"), (Pieces{"a", "b"}));
}

TEST(TextHelpersTest, TrimAndLower)
{
    const auto& white = WhitespaceCharacters();
    EXPECT_EQ(white, (std::set<char>{' ', '\r', '\n', '\t'}));
    // The first flag trims the front and the second the back; blanks between the words are kept
    // either way.
    EXPECT_EQ(Trim("\t a b \r\n", white, true, true), "a b");
    EXPECT_EQ(Trim("\t a b \r\n", white, true, false), "a b \r\n");
    EXPECT_EQ(Trim("\t a b \r\n", white, false, true), "\t a b");
    EXPECT_EQ(Trim("\t a b \r\n", white, false, false), "\t a b \r\n");
    // Text made up entirely of trimmed characters becomes empty even when just one side is asked
    // for.
    EXPECT_EQ(Trim("  ", white, false, true), "");
    EXPECT_EQ(Trim("  ", white, true, false), "");
    EXPECT_EQ(Trim("", white, true, true), "");
    EXPECT_EQ(Trim("##x#", {'#'}, true, true), "x");

    // The last two bytes are a capital letter in UTF-8 and must come through unchanged: lowering
    // touches ASCII letters only, so multi-byte characters are not damaged.
    EXPECT_EQ(ToLower("Capture FRAME 2x2 \xC3\x84"), "capture frame 2x2 \xC3\x84");
    std::string text = "ABC-xyz";
    ToLowerInPlace(text);
    EXPECT_EQ(text, "abc-xyz");
}

TEST(HardwareUnitTreeTest, Shape)
{
    // The tests reach nodes by position, so inserting or reordering units breaks them even if the
    // names stay. The two size assertions stop the test before a missing node is indexed.
    const auto& tree = HardwareUnitTree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].m_name, "CPU");
    EXPECT_TRUE(tree[0].m_children.empty());
    const auto& gpu = tree[1].m_children;
    ASSERT_EQ(gpu.size(), 6u);
    EXPECT_EQ(gpu[0].m_children.size(), 6u);
    EXPECT_EQ(gpu[2].m_children[1].m_name, "Rasterizer");
    EXPECT_EQ(gpu[2].m_children[1].m_children[1].m_name, "Hi-Depth Test");
    EXPECT_EQ(gpu[4].m_children[0].m_name, "L3");
    EXPECT_EQ(gpu[5].m_name, "LLC");
    // The separator is a character pointer, so its content is compared and not its address.
    EXPECT_STREQ(g_hardware_unit_separator, "/");
}
} // namespace
