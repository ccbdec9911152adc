#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <set>
#include <string>

namespace ZOV
{
namespace Vigilo
{
// The addresses under "ip_whitelist": a byte-wise sorted set, not validated.
class WhitelistDesc : public IJsonSerializable
{
public:
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // The document refers to the addresses without copying them: it must not outlive this chapter.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const WhitelistDesc& other) const { return m_addresses == other.m_addresses; }
    bool operator!=(const WhitelistDesc& other) const { return !(*this == other); }

    std::set<std::string> m_addresses;
};
} // namespace Vigilo
} // namespace ZOV
