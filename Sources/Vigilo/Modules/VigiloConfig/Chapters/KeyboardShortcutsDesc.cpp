/*
 * Turns key bindings into JSON members and back, the action's name being the member name and the
 * key text its value. The list walks its entries and leaves each to the single shortcut; one that
 * fails makes the result false while the others still go through. Reading adds no defaults: they
 * come from the constructor or from a separate call to FillDefaultShortcuts.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/KeyboardShortcutsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <algorithm>
#include <set>

namespace ZOV
{
namespace Vigilo
{
KeyboardShortcutDesc::KeyboardShortcutDesc(const KeyboardShortcutDesc& other)
    : KeyboardShortcut(other), IJsonSerializable(other)
{
}

bool KeyboardShortcutDesc::Read(const rapidjson::Value& jval, const rapidjson::Value* jname)
{
    if (!ZOV_CHECK(jname))
        return false;
    if (!ZOV_CHECK(jname->IsString()))
        return false;
    const std::string action_name = JsonView(*jname).GetString();
    if (!ZOV_CHECK(m_action.FromString(action_name)))
        return false;
    // The action is already stored here, so a failure from this point on leaves it changed. The
    // list reader discards such an entry.
    if (!ZOV_CHECK(jval.IsString()))
        return false;
    return ZOV_CHECK(m_keys.FromString(jval.GetString()));
}

bool KeyboardShortcutDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    // The buffer is set before the member is added and must stay unchanged and alive for as long
    // as the document is used. The key text is copied and has no such tie.
    m_name_buffer = ShortcutActionName(m_action);
    jparent.AddMember(KeyRef(m_name_buffer), CopyString(m_keys.ToString(), jdoc), jdoc.GetAllocator());
    return true;
}

KeyboardShortcutsDesc::KeyboardShortcutsDesc(bool fill_defaults)
{
    if (!fill_defaults)
        return;
    FillDefaultShortcuts();
    // Equality compares entries in order, so sorting makes the default list independent of the
    // order in which the actions are enumerated.
    std::sort(m_shortcuts.begin(), m_shortcuts.end(),
              [](const KeyboardShortcutDesc& a, const KeyboardShortcutDesc& b)
              { return a.m_action.m_id < b.m_action.m_id; });
}

void KeyboardShortcutsDesc::FillDefaultShortcuts()
{
    std::set<uint64_t> present;
    for (const KeyboardShortcutDesc& shortcut : m_shortcuts)
        present.insert(shortcut.m_action.m_id);
    const auto defaults = DefaultShortcutKeys();
    for (const ShortcutAction& action : AllShortcutActions())
    {
        // An existing entry keeps its own keys: with ids 2 and 5 present and defaults enabled for
        // 2 and 3, only 3 is appended.
        if (!defaults[action.m_id].m_enabled || present.count(action.m_id) != 0)
            continue;
        KeyboardShortcutDesc shortcut;
        shortcut.m_action = action;
        shortcut.m_keys = defaults[action.m_id];
        m_shortcuts.push_back(shortcut);
    }
}

bool KeyboardShortcutsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // Cleared before the lookup, so an absent member gives an empty list and a success.
    m_shortcuts.clear();
    if (!jval.HasMember(g_shortcuts_member))
        return true;
    if (!ZOV_CHECK(jval[g_shortcuts_member].IsObject()))
        return false;
    bool result = true;
    for (const auto& shortcut_member : jval[g_shortcuts_member].Members())
    {
        KeyboardShortcutDesc shortcut;
        if (!ZOV_CHECK(shortcut.Read(shortcut_member.value, &shortcut_member.name)))
        {
            result = false;
            continue;
        }
        m_shortcuts.push_back(shortcut);
    }
    return result;
}

bool KeyboardShortcutsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    rapidjson::Value shortcuts_object(rapidjson::kObjectType);
    bool result = true;
    // Taken by reference because each Write fills the entry's own name buffer; a loop copy would
    // be destroyed while the document still refers to its name.
    for (KeyboardShortcutDesc& shortcut_desc : m_shortcuts)
    {
        if (!ZOV_CHECK(shortcut_desc.Write(shortcuts_object, jdoc)))
            result = false;
    }
    jparent.AddMember(KeyRef(g_shortcuts_member), shortcuts_object, jdoc.GetAllocator());
    return result;
}
} // namespace Vigilo
} // namespace ZOV
