#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// One capture trigger; the condition is kept as text and never evaluated here.
struct TriggerDesc
{
    TriggerDesc();

    bool operator==(const TriggerDesc& other) const;
    bool operator!=(const TriggerDesc& other) const { return !(*this == other); }

    std::string m_condition;
    int32_t m_trigger_action = 0;
    int32_t m_post_trigger_action = 0;
    int32_t m_retrigger_delay_sec = 60;
    bool m_enabled = false;
};

// The two default triggers.
std::vector<TriggerDesc> DefaultTriggers();

// The triggers under "triggers_settings", in file order.
class TriggersSettingsDesc : public IJsonSerializable
{
public:
    TriggersSettingsDesc();
    TriggersSettingsDesc(const TriggersSettingsDesc&) = default;
    TriggersSettingsDesc& operator=(const TriggersSettingsDesc&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const TriggersSettingsDesc& other) const { return m_triggers == other.m_triggers; }
    bool operator!=(const TriggersSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    void SetDefaults();

    std::vector<TriggerDesc> m_triggers;
};
} // namespace Vigilo
} // namespace ZOV
