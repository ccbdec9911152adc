/*
 * Converts the trigger list to JSON and back, and supplies the two triggers used when a file gives
 * no list of its own. One field list drives reading, writing and comparison, and the kind it names
 * for a member selects how the value is taken and bounded. Read looks for the list inside the
 * enclosing object and replaces the held one; Write adds it to such an object. An empty list is
 * written as an empty array, which reads back as empty and not as the defaults.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"

#include "Utils/Logging/Log.h"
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
// As written, max(...,1) keeps the divisor at 1 or more: 0 clipped over 0 assembled primitives is
// 0/1, which is below 0.5.
const char* const kSecondDefaultCondition =
    "metric.com.gfx.clip_primitives_count/max(metric.com.gfx.vf_ia_primitives_count,1) < 0.5 && "
    "!(metric.dx.frame_number == 0 || metric.dx.frame_number == 42)";
} // namespace

// A trigger's members, read into the element named trigger.
#define ZOV_READ_TRIGGER_FIELD(object, type, member, key, kind, default_value)                               \
    ZOV_FIELD_READ_REQUIRED(object, type, trigger.member, key, kind, default_value)
#define ZOV_WRITE_TRIGGER_FIELD(object, type, member, key, kind, default_value)                              \
    ZOV_FIELD_WRITE(object, type, trigger.member, key, kind, default_value)
#define ZOV_FIELD_TAKE_Condition(object, member, key)                                                        \
    ZOV_FIELD_TAKE_AS(object, member, key, condition, String)
// A value outside 0 to 3 does not fail the read: 3 stays 3, while 4 and -1 both become 0.
#define ZOV_FIELD_TAKE_Action(object, member, key)                                                           \
    ZOV_FIELD_TAKE_AS(object, member, key, action, Int)                                                      \
    member = member >= 0 && member <= 3 ? member : 0;
// Narrower than the trigger action: 0 and 1 are kept, 2 becomes 0.
#define ZOV_FIELD_TAKE_PostAction(object, member, key)                                                       \
    ZOV_FIELD_TAKE_AS(object, member, key, post_action, Int)                                                 \
    member = member == 0 || member == 1 ? member : 0;
#define ZOV_FIELD_TAKE_Delay(object, member, key) ZOV_FIELD_TAKE_AS(object, member, key, retrigger_delay, Int)
#define ZOV_FIELD_TAKE_Enabled(object, member, key) ZOV_FIELD_TAKE_AS(object, member, key, enabled, Bool)

std::string DefaultTriggerCondition()
{
    return kFirstDefaultCondition;
}

bool TriggerDesc::operator==(const TriggerDesc& other) const
{
    // The leading true gives the expansion an operand to continue from, so a member added to the
    // field list is compared without a change here.
    return true ZOV_TRIGGER_FIELDS(ZOV_FIELD_EQUALS, );
}

std::vector<TriggerDesc> DefaultTriggers()
{
    // Both elements start with the first default condition, so just the second needs its text
    // replaced.
    std::vector<TriggerDesc> triggers(2);
    triggers[1].m_condition = kSecondDefaultCondition;
    return triggers;
}

TriggersSettingsDesc::TriggersSettingsDesc() : m_triggers(DefaultTriggers()) {}

bool TriggersSettingsDesc::IsDefault() const
{
    // Built once, at the first call. The comparison goes by position, so the same two triggers in
    // reverse order do not count as the default.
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
    // Cleared before the array check: a member of another kind returns false with no triggers
    // held, while a value that is no object leaves the old list alone.
    m_triggers.clear();
    const JsonView settings_array_object = jval[g_triggers_settings_member];
    if (!ZOV_CHECK(settings_array_object.IsArray()))
        return false;
    for (const rapidjson::Value& element : settings_array_object.Elements())
    {
        const JsonView settings_obj(element);
        TriggerDesc trigger;
        ZOV_TRIGGER_FIELDS(ZOV_READ_TRIGGER_FIELD, settings_obj)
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
        // PushBack moves the value out and leaves it null, so each trigger needs an object of its
        // own.
        rapidjson::Value object(rapidjson::kObjectType);
        ZOV_TRIGGER_FIELDS(ZOV_WRITE_TRIGGER_FIELD, object)
        triggers.PushBack(object, allocator);
    }
    // AddMember does not look for an existing member, so a second call on the same parent would
    // add the key twice.
    jparent.AddMember(KeyRef(g_triggers_settings_member), triggers, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
