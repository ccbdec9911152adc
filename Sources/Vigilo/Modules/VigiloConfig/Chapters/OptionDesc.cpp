#include "Vigilo/Modules/VigiloConfig/Chapters/OptionDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <utility>

namespace ZOV
{
namespace Vigilo
{
OptionDesc::OptionDesc(std::string name_, bool enabled_) : name(std::move(name_)), enabled(enabled_) {}

bool OptionDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    // An element of another kind is never searched for members.
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!ZOV_CHECK(jval.HasMember(g_name_member)))
        return false;
    if (!ZOV_CHECK(jval[g_name_member].IsString()))
        return false;
    name = jval[g_name_member].GetString();
    if (!ZOV_CHECK(jval.HasMember(g_enabled_member)))
        return false;
    if (!ZOV_CHECK(jval[g_enabled_member].IsBool()))
        return false;
    enabled = jval[g_enabled_member].GetBool();
    return true;
}

bool OptionDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsArray()))
        return false;
    rapidjson::Value option(rapidjson::kObjectType);
    option.AddMember(KeyRef(g_name_member), CopyString(name, jdoc), jdoc.GetAllocator());
    option.AddMember(KeyRef(g_enabled_member), rapidjson::Value(enabled), jdoc.GetAllocator());
    jparent.PushBack(option, jdoc.GetAllocator());
    return true;
}
} // namespace Vigilo
} // namespace ZOV
