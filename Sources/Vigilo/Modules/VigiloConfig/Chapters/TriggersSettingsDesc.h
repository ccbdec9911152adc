#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// The condition of the first default trigger, which a trigger starts with.
std::string DefaultTriggerCondition();

// The members of a trigger, in file order, all required. An action out of its range reads as 0.
#define ZOV_TRIGGER_FIELDS(FIELD, object)                                                                    \
    FIELD(object, std::string, m_condition, g_condition, Condition, DefaultTriggerCondition())               \
    FIELD(object, int32_t, m_trigger_action, g_trigger_action, Action, 0)                                    \
    FIELD(object, int32_t, m_post_trigger_action, g_post_trigger_action, PostAction, 0)                      \
    FIELD(object, int32_t, m_retrigger_delay_sec, g_retrigger_delay_sec, Delay, 60)                          \
    FIELD(object, bool, m_enabled, g_enabled, Enabled, false)

// One capture trigger; the condition is kept as text and never evaluated here.
struct TriggerDesc
{

    bool operator==(const TriggerDesc& other) const;
    bool operator!=(const TriggerDesc& other) const { return !(*this == other); }

    ZOV_TRIGGER_FIELDS(ZOV_FIELD_DECLARE, )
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
