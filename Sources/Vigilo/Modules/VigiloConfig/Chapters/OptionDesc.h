#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// A named switch, kept in lists by the frame-capture and tracing chapters.
class OptionDesc : public IJsonSerializable
{
public:
    OptionDesc(std::string name, bool enabled);

    // Requires the members "name" (a string) and "enabled" (a bool), taken in this order.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Appends {"name", "enabled"} to the array jparent.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const OptionDesc& other) const { return name == other.name && enabled == other.enabled; }
    bool operator!=(const OptionDesc& other) const { return !(*this == other); }

    std::string name;
    bool enabled = false;
};

using OptionDescList = std::vector<OptionDesc>;
} // namespace Vigilo
} // namespace ZOV
