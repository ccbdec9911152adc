#pragma once

// The vocabulary of the launcher's keyboard shortcuts: key codes and their names, key combinations and
// their text form ("CTRL+SHIFT+C", "DISABLED"), the shortcut actions with their names and defaults, and
// the text helpers the configuration shares. Lookup tables are built once, on first use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZOV
{
using KeyCode = int32_t;

// Key code to key name: 112 rows, codes 1 to 113 except 53.
const std::map<KeyCode, std::string>& GetKeyNameTable();
// The reverse table, key name to key code.
const std::map<std::string, KeyCode>& GetKeyCodeTable();

// A key combination with its switch; "DISABLED" is an empty, disabled combination.
struct ShortcutKeys
{
    // Keys named by exact, case-sensitive names joined by "+", blanks around each name allowed. On false
    // the combination is not meaningful.
    bool FromString(const std::string& text);
    // The names in ascending code order joined by "+", or "DISABLED".
    std::string ToString() const;

    std::set<KeyCode> m_key_codes;
    bool m_enabled = true;
};

inline constexpr size_t kShortcutActionCount = 28;

// One action id, 0 to 27; 0 is no action.
struct ShortcutAction
{
    ShortcutAction() = default;
    explicit ShortcutAction(uint64_t id) : m_id(id) {}

    // Looks the action up by its name, without regard to case or surrounding white space; on false the id
    // is unchanged.
    bool FromString(const std::string& text);

    bool operator==(const ShortcutAction& other) const { return m_id == other.m_id; }
    bool operator!=(const ShortcutAction& other) const { return m_id != other.m_id; }

    uint64_t m_id = 0;
};

// The action's name as the UI spells it; empty for an id without one.
std::string ShortcutActionName(const ShortcutAction& action);
// The ids 0 to 27 in ascending order.
const std::vector<ShortcutAction>& AllShortcutActions();
// Id to name for the ids 1 to 27.
const std::map<uint64_t, std::string>& GetActionNameTable();

// One action with its key combination. Equal when the actions and the key codes are equal; the
// switches are not compared.
struct KeyboardShortcut
{
    bool operator==(const KeyboardShortcut& other) const
    {
        return m_action == other.m_action && m_keys.m_key_codes == other.m_keys.m_key_codes;
    }
    bool operator!=(const KeyboardShortcut& other) const { return !(*this == other); }

    ShortcutAction m_action;
    ShortcutKeys m_keys;
};

// The default combination of every action, indexed by id; empty and disabled for 0 and 4.
std::array<ShortcutKeys, kShortcutActionCount> DefaultShortcutKeys();
// The 26 default shortcuts in ascending id order.
const std::vector<KeyboardShortcut>& DefaultShortcutTable();

// Pieces between the delimiters; a delimiter at the very end gives no trailing empty piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);
std::string Trim(const std::string& text, const std::set<char>& characters, bool trim_left, bool trim_right);
// Blank, carriage return, line feed and tab.
const std::set<char>& WhitespaceCharacters();
// Byte by byte: A to Z become a to z, every other byte stays.
std::string ToLower(const std::string& text);
void ToLowerInPlace(std::string& text);

// The hardware-unit names the launcher shows; kept for it, nothing here reads them.
struct HardwareUnitNode
{
    std::string m_name;
    std::vector<HardwareUnitNode> m_children;
};
inline constexpr char g_hardware_unit_separator[] = "/";
const std::vector<HardwareUnitNode>& HardwareUnitTree();
} // namespace ZOV
