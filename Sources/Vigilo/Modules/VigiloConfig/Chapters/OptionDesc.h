#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// Both members are required, in this order.
#define ZOV_OPTION_FIELDS(FIELD, object)                                                                     \
    FIELD(object, std::string, name, g_name_member, String, std::string())                                   \
    FIELD(object, bool, enabled, g_enabled_member, Bool, false)

// A named switch, kept in lists by the frame-capture and tracing chapters.
class OptionDesc : public IJsonSerializable
{
public:
    OptionDesc(std::string name, bool enabled);

    // Requires the members "name" (a string) and "enabled" (a bool), taken in this order.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Appends {"name", "enabled"} to the array jparent.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const OptionDesc& other) const { return true ZOV_OPTION_FIELDS(ZOV_FIELD_EQUALS, ); }
    bool operator!=(const OptionDesc& other) const { return !(*this == other); }

    ZOV_OPTION_FIELDS(ZOV_FIELD_DECLARE, )
};

using OptionDescList = std::vector<OptionDesc>;
} // namespace Vigilo
} // namespace ZOV
