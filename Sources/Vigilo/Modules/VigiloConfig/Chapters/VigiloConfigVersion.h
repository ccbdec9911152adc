#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// The format version of the file: 0 when the file carries none, 1 for the current format.
class VigiloConfigVersion : public IJsonSerializable
{
public:
    static constexpr int32_t kCurrentVersion = 1;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Always writes the current version.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    int32_t GetVersion() const { return m_version; }

    bool operator==(const VigiloConfigVersion& other) const { return m_version == other.m_version; }
    bool operator!=(const VigiloConfigVersion& other) const { return !(*this == other); }

private:
    int32_t m_version = 0;
};
} // namespace Vigilo
} // namespace ZOV
