#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
namespace
{
const char* const kFirstDefaultCondition =
    "metric.cpu.processor_time >= 95 && metric.com.gfx.vs_invocation_count + "
    "metric.com.gfx.wm_ps_invocation_count >= 1000";
const char* const kSecondDefaultCondition =
    "metric.com.gfx.clip_primitives_count/max(metric.com.gfx.vf_ia_primitives_count,1) < 0.5 && "
    "!(metric.dx.frame_number == 0 || metric.dx.frame_number == 42)";
} // namespace

TriggerDesc::TriggerDesc() : m_condition(kFirstDefaultCondition) {}

bool TriggerDesc::operator==(const TriggerDesc& other) const
{
    return m_condition == other.m_condition && m_trigger_action == other.m_trigger_action &&
           m_post_trigger_action == other.m_post_trigger_action &&
           m_retrigger_delay_sec == other.m_retrigger_delay_sec && m_enabled == other.m_enabled;
}

std::vector<TriggerDesc> DefaultTriggers()
{
    std::vector<TriggerDesc> triggers(2);
    triggers[1].m_condition = kSecondDefaultCondition;
    return triggers;
}

TriggersSettingsDesc::TriggersSettingsDesc() : m_triggers(DefaultTriggers()) {}

bool TriggersSettingsDesc::IsDefault() const
{
    static const std::vector<TriggerDesc> s_defaults = DefaultTriggers();
    return m_triggers == s_defaults;
}

void TriggersSettingsDesc::SetDefaults()
{
    m_triggers = DefaultTriggers();
}

bool TriggersSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // The singular spelling marks a file whose triggers are the defaults.
    if (!jval.HasMember(g_triggers_settings_member) || jval.HasMember(g_trigger_settings_singular))
    {
        SetDefaults();
        return true;
    }
    m_triggers.clear();
    const JsonView settings_array_object = jval[g_triggers_settings_member];
    if (!ZOV_CHECK(settings_array_object.IsArray()))
        return false;
    for (const rapidjson::Value& element : settings_array_object.Elements())
    {
        const JsonView settings_obj(element);
        TriggerDesc trigger;
        if (!ZOV_CHECK(settings_obj.HasMember(g_condition)))
            return false;
        const JsonView condition = settings_obj[g_condition];
        if (!ZOV_CHECK(condition.IsString()))
            return false;
        trigger.m_condition = condition.GetString();

        if (!ZOV_CHECK(settings_obj.HasMember(g_trigger_action)))
            return false;
        const JsonView action = settings_obj[g_trigger_action];
        if (!ZOV_CHECK(action.IsInt()))
            return false;
        const int32_t action_value = action.GetInt();
        trigger.m_trigger_action = action_value >= 0 && action_value <= 3 ? action_value : 0;

        if (!ZOV_CHECK(settings_obj.HasMember(g_post_trigger_action)))
            return false;
        const JsonView post_action = settings_obj[g_post_trigger_action];
        if (!ZOV_CHECK(post_action.IsInt()))
            return false;
        const int32_t post_action_value = post_action.GetInt();
        trigger.m_post_trigger_action =
            post_action_value == 0 || post_action_value == 1 ? post_action_value : 0;

        if (!ZOV_CHECK(settings_obj.HasMember(g_retrigger_delay_sec)))
            return false;
        const JsonView retrigger_delay = settings_obj[g_retrigger_delay_sec];
        if (!ZOV_CHECK(retrigger_delay.IsInt()))
            return false;
        trigger.m_retrigger_delay_sec = retrigger_delay.GetInt();

        if (!ZOV_CHECK(settings_obj.HasMember(g_enabled)))
            return false;
        const JsonView enabled = settings_obj[g_enabled];
        if (!ZOV_CHECK(enabled.IsBool()))
            return false;
        trigger.m_enabled = enabled.GetBool();
        m_triggers.push_back(trigger);
    }
    return true;
}

bool TriggersSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value triggers(rapidjson::kArrayType);
    for (const TriggerDesc& trigger : m_triggers)
    {
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember(KeyRef(g_condition), CopyString(trigger.m_condition, jdoc), allocator);
        object.AddMember(KeyRef(g_trigger_action), rapidjson::Value(trigger.m_trigger_action), allocator);
        object.AddMember(KeyRef(g_post_trigger_action), rapidjson::Value(trigger.m_post_trigger_action),
                         allocator);
        object.AddMember(KeyRef(g_retrigger_delay_sec), rapidjson::Value(trigger.m_retrigger_delay_sec),
                         allocator);
        object.AddMember(KeyRef(g_enabled), rapidjson::Value(trigger.m_enabled), allocator);
        triggers.PushBack(object, allocator);
    }
    jparent.AddMember(KeyRef(g_triggers_settings_member), triggers, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
