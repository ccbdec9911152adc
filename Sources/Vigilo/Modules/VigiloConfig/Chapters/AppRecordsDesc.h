#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// One application the launcher offers to start: type 0 a desktop application (command line, working
// folder, environment), type 1 a UWP application (package name, user model id, SID).
class AppRecordDesc : public IJsonSerializable
{
public:
    static constexpr int32_t kDesktop = 0;
    static constexpr int32_t kUwp = 1;

    explicit AppRecordDesc(int32_t type);
    AppRecordDesc(const AppRecordDesc&) = default;
    // Only between records of the same type; otherwise logged and the record is unchanged.
    AppRecordDesc& operator=(const AppRecordDesc& other);

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    // The environment takes no part.
    bool operator==(const AppRecordDesc& other) const;
    bool operator!=(const AppRecordDesc& other) const { return !(*this == other); }

    int32_t m_type;
    std::string m_app_argument_1;
    std::string m_app_argument_2;
    std::string m_environment;
    std::string m_uwp_sid;
};

// The records under "desktop_apps" (type 0) or "uwp_apps" (type 1), in file order, without duplicates.
class AppRecordsDesc : public IJsonSerializable
{
public:
    explicit AppRecordsDesc(int32_t type);
    AppRecordsDesc(const AppRecordsDesc&) = default;
    // Only between chapters of the same type; otherwise logged and the chapter is unchanged.
    AppRecordsDesc& operator=(const AppRecordsDesc& other);

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // The document refers to the chapter's name without copying it.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const AppRecordsDesc& other) const;
    bool operator!=(const AppRecordsDesc& other) const { return !(*this == other); }

    // "desktop_apps" for 0, "uwp_apps" for 1; any other type is logged and gives "".
    static std::string GetNameByType(int32_t type);

    int32_t m_type;
    std::string m_name;
    std::vector<AppRecordDesc> m_records;
};
} // namespace Vigilo
} // namespace ZOV
