#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"
#include "Vigilo/Modules/VigiloConfig/KeyboardShortcut.h"

#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// One member of "keyboard_shortcuts": the action's name with its key text.
class KeyboardShortcutDesc : public KeyboardShortcut, public IJsonSerializable
{
public:
    KeyboardShortcutDesc() = default;
    // Starts with an empty name buffer.
    KeyboardShortcutDesc(const KeyboardShortcutDesc& other);
    KeyboardShortcutDesc& operator=(const KeyboardShortcutDesc& other) = default;

    // jval is the member's value, jname the member's name.
    bool Read(const rapidjson::Value& jval, const rapidjson::Value* jname) override;
    // Adds the member named by the name buffer, which the document refers to without copying it.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const KeyboardShortcutDesc& other) const { return KeyboardShortcut::operator==(other); }
    bool operator!=(const KeyboardShortcutDesc& other) const { return !(*this == other); }

    std::string m_name_buffer;
};

// The shortcuts under "keyboard_shortcuts", in the order of the file (the order counts in equality).
class KeyboardShortcutsDesc : public IJsonSerializable
{
public:
    // True fills the list with the default shortcuts, sorted by action id.
    explicit KeyboardShortcutsDesc(bool fill_defaults);

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    // Appends the default of every action that has one and no entry yet.
    void FillDefaultShortcuts();

    bool operator==(const KeyboardShortcutsDesc& other) const { return m_shortcuts == other.m_shortcuts; }
    bool operator!=(const KeyboardShortcutsDesc& other) const { return !(*this == other); }

    std::vector<KeyboardShortcutDesc> m_shortcuts;
};
} // namespace Vigilo
} // namespace ZOV
