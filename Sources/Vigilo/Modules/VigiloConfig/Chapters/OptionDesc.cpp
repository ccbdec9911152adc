/*
 * Moves one name-and-switch pair between a JSON object and the two fields. Both directions expand
 * the same field list from the header, so a member added to that list is read and written without
 * further code in Read or Write.
 */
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
    ZOV_OPTION_FIELDS(ZOV_FIELD_READ_REQUIRED, jval)
    return true;
}

bool OptionDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    ZOV_ITEM_WRITE(option, ZOV_OPTION_FIELDS(ZOV_FIELD_WRITE, option))
}
} // namespace Vigilo
} // namespace ZOV
