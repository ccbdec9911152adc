/*
 * Turns shortcut text into key codes and action ids and back, and supplies the default shortcuts.
 * The tables are function-local statics that build on one another: the key-code table reverses the
 * key-name table, and the action-name table takes its texts from the UI strings and is reversed in
 * lower case for lookup. Parsing a combination splits the text at "+", trims the pieces and looks
 * up their codes; the default table runs its key texts through that same parser. Asking for a
 * table first builds the ones it depends on, so no set-up call is needed.
 */
#include "Vigilo/Modules/VigiloConfig/KeyboardShortcut.h"

#include "Vigilo/Modules/VigiloConfig/UiStrings.h"

#include <utility>

namespace ZOV
{
namespace
{
// No name contains "+", which lets ShortcutKeys::FromString split at that character without
// breaking a name. The names are also distinct, so the reverse table loses no row.
std::map<KeyCode, std::string> MakeKeyNameTable()
{
    std::map<KeyCode, std::string> table = {
        {1, "WIN"},
        {2, "CTRL"},
        {3, "ALT"},
        {4, "SHIFT"},
        {5, "MENU"},
        {6, "SPACE"},
        {7, "'"},
        {8, ","},
        {9, "-"},
        {10, "."},
        {11, "/"},
        {22, ";"},
        {23, "="},
        {50, "["},
        {51, "\\"},
        {52, "]"},
        {54, "ESC"},
        {55, "RETURN"},
        {56, "TAB"},
        {57, "BACKSPACE"},
        {58, "INSERT"},
        {59, "DELETE"},
        {60, "RIGHT"},
        {61, "LEFT"},
        {62, "DOWN"},
        {63, "UP"},
        {64, "PAGEUP"},
        {65, "PAGEDOWN"},
        {66, "HOME"},
        {67, "END"},
        {68, "CAPS"},
        {69, "SCROLL"},
        {70, "NUMLOCK"},
        {71, "PRINTSCREEN"},
        {72, "PAUSE"},
        {108, "NUMPAD."},
        {109, "NUMPAD_DIV"},
        {110, "NUMPAD_MULT"},
        {111, "NUMPAD_SUBT"},
        {112, "NUMPAD_ADD"},
        {113, "NUMPAD="},
    };
    // Digits take codes 12 to 21 and numpad digits 98 to 107: digit 7 gives 19 for "7" and 105 for
    // "NUMPAD7".
    for (KeyCode digit = 0; digit < 10; ++digit)
    {
        table.emplace(12 + digit, std::string(1, static_cast<char>('0' + digit)));
        table.emplace(98 + digit, "NUMPAD" + std::to_string(digit));
    }
    // Codes 24 to 49, so "C" is 24 + 2 = 26.
    for (KeyCode letter = 0; letter < 26; ++letter)
        table.emplace(24 + letter, std::string(1, static_cast<char>('A' + letter)));
    // Counts from 1, so F1 is 73 and F25 is 97, between PAUSE at 72 and the numpad digits from 98.
    for (KeyCode function = 1; function <= 25; ++function)
        table.emplace(72 + function, "F" + std::to_string(function));
    return table;
}

// The UI string entry that captions each action id 1 to 27.
constexpr size_t kActionCaptionEntries[kShortcutActionCount] = {0,  31, 32, 33, 34, 35, 36, 37, 57, 58,
                                                                39, 40, 41, 42, 43, 44, 45, 48, 49, 50,
                                                                46, 47, 51, 52, 53, 54, 55, 56};

// The default key texts by action id; empty where an action has no default.
constexpr const char* kDefaultKeyTexts[kShortcutActionCount] = {
    "",
    "CTRL+F1",
    "CTRL+F6",
    "CTRL+F5",
    "",
    "CTRL+SHIFT+C",
    "CTRL+SHIFT+T",
    "CTRL+SHIFT+P",
    "L",
    "K",
    "CTRL+ALT+K",
    "CTRL+ALT+H",
    "CTRL+ALT+N",
    "CTRL+ALT+4",
    "CTRL+ALT+U",
    "CTRL+ALT+5",
    "CTRL+ALT+Y",
    "CTRL+ALT+F",
    "CTRL+ALT+Z",
    "CTRL+ALT+R",
    "CTRL+ALT+L",
    "CTRL+ALT+T",
    "CTRL+ALT+1",
    "CTRL+ALT+2",
    "CTRL+ALT+3",
    "CTRL+ALT+V",
    "CTRL+ALT+G",
    "CTRL+ALT+6",
};

// Names are lowered here and in ShortcutAction::FromString; both must keep the same folding or
// lookups fail. If two names became equal after lowering, emplace would keep the lower id.
const std::map<std::string, uint64_t>& GetActionByNameTable()
{
    static const std::map<std::string, uint64_t> s_table = []
    {
        std::map<std::string, uint64_t> table;
        for (const auto& [id, name] : GetActionNameTable())
            table.emplace(ToLower(name), id);
        return table;
    }();
    return s_table;
}
} // namespace

const std::map<KeyCode, std::string>& GetKeyNameTable()
{
    static const std::map<KeyCode, std::string> s_table = MakeKeyNameTable();
    return s_table;
}

const std::map<std::string, KeyCode>& GetKeyCodeTable()
{
    static const std::map<std::string, KeyCode> s_table = []
    {
        std::map<std::string, KeyCode> table;
        for (const auto& [code, name] : GetKeyNameTable())
            table.emplace(name, code);
        return table;
    }();
    return s_table;
}

bool ShortcutKeys::FromString(const std::string& text)
{
    static const std::string kDisabled = "DISABLED";
    // Cleared before any return, so an object that is parsed into twice keeps no key from the
    // first text.
    m_key_codes.clear();
    // Compared with case and before trimming, so " DISABLED" goes on to the key lookup and fails
    // there.
    if (text == kDisabled)
    {
        m_enabled = false;
        return true;
    }
    m_enabled = true;
    const std::map<std::string, KeyCode>& codes = GetKeyCodeTable();
    // Empty text gives no pieces and succeeds as an enabled combination without keys. "CTRL+"
    // passes as CTRL alone, while "CTRL++C" has an empty middle piece that matches no key name.
    for (const std::string& piece : SplitString(text, "+"))
    {
        const auto found = codes.find(Trim(piece, WhitespaceCharacters(), true, true));
        if (found == codes.end())
            return false;
        // A repeated key counts once and the typed order is lost: "SHIFT+CTRL" becomes {2, 4}.
        m_key_codes.insert(found->second);
    }
    return true;
}

std::string ShortcutKeys::ToString() const
{
    // The switch wins over the codes: keys held by a disabled combination do not reach the text
    // and cannot be read back from it.
    if (!m_enabled)
        return "DISABLED";
    const std::map<KeyCode, std::string>& names = GetKeyNameTable();
    std::string text;
    for (const KeyCode code : m_key_codes)
    {
        const auto found = names.find(code);
        // A code without a name, such as 53, is skipped before the separator is added, so it
        // leaves no stray "+".
        if (found == names.end())
            continue;
        if (!text.empty())
            text += '+';
        text += found->second;
    }
    return text;
}

// Id 0 cannot be reached by name, because the name table starts at 1. Empty text is refused too,
// as none of the 27 captions is empty.
bool ShortcutAction::FromString(const std::string& text)
{
    std::string name = Trim(text, WhitespaceCharacters(), true, true);
    ToLowerInPlace(name);
    const std::map<std::string, uint64_t>& actions = GetActionByNameTable();
    const auto found = actions.find(name);
    if (found == actions.end())
        return false;
    m_id = found->second;
    return true;
}

std::string ShortcutActionName(const ShortcutAction& action)
{
    const std::map<uint64_t, std::string>& names = GetActionNameTable();
    const auto found = names.find(action.m_id);
    return found != names.end() ? found->second : std::string();
}

const std::vector<ShortcutAction>& AllShortcutActions()
{
    static const std::vector<ShortcutAction> s_actions = []
    {
        std::vector<ShortcutAction> actions;
        for (uint64_t id = 0; id < kShortcutActionCount; ++id)
            actions.emplace_back(id);
        return actions;
    }();
    return s_actions;
}

const std::map<uint64_t, std::string>& GetActionNameTable()
{
    static const std::map<uint64_t, std::string> s_table = []
    {
        const Vigilo::UiStringTable& strings = Vigilo::GetUiStrings();
        std::map<uint64_t, std::string> table;
        // The caption numbers must stay in step with the numbering in UiStringTable and point at
        // plain texts, since Text answers null for other entries. Id 8 takes entry 57, "Start/Stop
        // stream capture", and id 10 takes entry 39, "Disable all overrides".
        for (uint64_t id = 1; id < kShortcutActionCount; ++id)
            table.emplace(id, *strings.Text(kActionCaptionEntries[id]));
        return table;
    }();
    return s_table;
}

const std::vector<KeyboardShortcut>& DefaultShortcutTable()
{
    static const std::vector<KeyboardShortcut> s_table = []
    {
        std::vector<KeyboardShortcut> table;
        for (uint64_t id = 1; id < kShortcutActionCount; ++id)
        {
            const std::string text = kDefaultKeyTexts[id];
            // Id 4 gets no row, so a position in this table is not an action id: position 3 holds
            // id 5.
            if (text.empty())
                continue;
            KeyboardShortcut shortcut;
            shortcut.m_action = ShortcutAction(id);
            // For id 5, "CTRL+SHIFT+C" becomes the codes {2, 4, 26} with the switch on.
            shortcut.m_keys.FromString(text);
            table.push_back(std::move(shortcut));
        }
        return table;
    }();
    return s_table;
}

std::array<ShortcutKeys, kShortcutActionCount> DefaultShortcutKeys()
{
    std::array<ShortcutKeys, kShortcutActionCount> keys;
    // A new ShortcutKeys starts enabled, so the slots are switched off first. Slots 0 and 4 stay
    // that way; the others are overwritten from the default table, whose ids 1 to 27 fit the
    // array.
    for (ShortcutKeys& slot : keys)
        slot.m_enabled = false;
    for (const KeyboardShortcut& shortcut : DefaultShortcutTable())
        keys[shortcut.m_action.m_id] = shortcut.m_keys;
    return keys;
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    // An empty delimiter would be found again at the same position without end, so it must not
    // reach the loop; the whole text comes back as one piece instead.
    if (text.empty() || delimiter.empty())
        return text.empty() ? pieces : std::vector<std::string>{text};
    size_t position = 0;
    for (size_t found = text.find(delimiter); found != std::string::npos;
         found = text.find(delimiter, position))
    {
        // In "CTRL+F1" the delimiter is at 4: "CTRL" is pushed, position becomes 5 and "F1" is
        // left as the tail. A leading or doubled delimiter gives an empty piece.
        pieces.push_back(text.substr(position, found - position));
        position = found + delimiter.size();
    }
    if (position < text.size())
        pieces.push_back(text.substr(position));
    return pieces;
}

std::string Trim(const std::string& text, const std::set<char>& characters, bool trim_left, bool trim_right)
{
    size_t begin = 0;
    size_t end = text.size();
    if (trim_left)
    {
        // On text made up of trimmed characters, begin stops at end, the right-hand loop has
        // nothing to do and the result is empty.
        while (begin < end && characters.count(text[begin]) != 0)
            ++begin;
    }
    if (trim_right)
    {
        while (end > begin && characters.count(text[end - 1]) != 0)
            --end;
    }
    return text.substr(begin, end - begin);
}

const std::set<char>& WhitespaceCharacters()
{
    static const std::set<char> s_characters = {' ', '\r', '\n', '\t'};
    return s_characters;
}

std::string ToLower(const std::string& text)
{
    std::string lower = text;
    ToLowerInPlace(lower);
    return lower;
}

// Works on ASCII codes without regard to locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
void ToLowerInPlace(std::string& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// "Pixel Shader" stands under both "EU Array" and "3D Pipe", so a name alone does not identify a
// unit; its path from the root does.
const std::vector<HardwareUnitNode>& HardwareUnitTree()
{
    static const std::vector<HardwareUnitNode> s_tree = {
        {"CPU", {}},
        {"GPU",
         {{"EU Array",
           {{"Vertex Shader", {}},
            {"Hull Shader", {}},
            {"Domain Shader", {}},
            {"Geometry Shader", {}},
            {"Pixel Shader", {}},
            {"Compute Shader", {}}}},
          {"Sampler", {{"Sampler Input", {}}, {"Sampler Cache", {}}}},
          {"3D Pipe",
           {{"Vertex Fetch", {}},
            {"Rasterizer", {{"Early Depth Test", {}}, {"Hi-Depth Test", {}}}},
            {"Pixel Shader", {}},
            {"Output Merger", {}}}},
          {"Thread Dispatcher", {}},
          {"GTI", {{"L3", {}}}},
          {"LLC", {}}}},
    };
    return s_tree;
}
} // namespace ZOV
