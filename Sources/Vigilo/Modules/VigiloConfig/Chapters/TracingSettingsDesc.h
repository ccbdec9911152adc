#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/OptionDesc.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// A named group of tracing domains with sub-groups. In the file a group is an object member of its
// parent, named by the group: "domains" holds its domains, every object member is a sub-group.
class TracingDomainsGroupDesc : public IJsonSerializable
{
public:
    // Deeper groups are refused, so that a file cannot exhaust the stack.
    static constexpr int kMaxGroupDepth = 64;

    // Named "tracing_domains".
    TracingDomainsGroupDesc();
    explicit TracingDomainsGroupDesc(std::string name);
    TracingDomainsGroupDesc(const TracingDomainsGroupDesc&) = default;
    TracingDomainsGroupDesc& operator=(const TracingDomainsGroupDesc&) = default;

    // jval is the group's object, jname its member name.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* jname) override;
    // Reads the group from the member "tracing_domains" of jval.
    bool Read(const rapidjson::Value& value);
    // Adds the group under its name, which the document refers to without copying it.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    // The file paths take no part.
    bool operator==(const TracingDomainsGroupDesc& other) const;
    bool operator!=(const TracingDomainsGroupDesc& other) const { return !(*this == other); }

    // Appends the group's own domains, then those of each sub-group, depth first.
    void CollectDomains(std::vector<OptionDesc>& out) const;
    // One domain a line; "#" marks a disabled one. Empty when the file cannot be read.
    std::vector<OptionDesc> ReadDomainsFromFile(const std::string& domain_filter_path);
    // Rebuilds the tree from the built-in and the user domain files (at most two groups).
    void MergeTracingDomains(const std::string& builtin_path, const std::string& user_path, bool no_groups);

    std::string m_name;
    std::vector<OptionDesc> m_domains;
    std::vector<TracingDomainsGroupDesc> m_groups;
    std::string m_builtin_domains_path;
    std::string m_user_domains_path;
};

// The members of a custom trace provider, in file order: the name and the switch are required, an absent
// mask enables every keyword and absent tasks keep those held.
#define ZOV_TRACING_PROVIDER_FIELDS(FIELD, object)                                                           \
    FIELD(object, std::string, m_name, g_name_member, String, std::string())                                 \
    FIELD(object, bool, m_enabled, g_enabled_member, Bool, false)                                            \
    FIELD(object, uint64_t, m_mask, g_mask_member, Mask, std::numeric_limits<uint64_t>::max())               \
    FIELD(object, std::vector<uint32_t>, m_task, g_task_member, Tasks, std::vector<uint32_t>())

// One custom trace provider.
class TracingProviderDesc : public IJsonSerializable
{
public:
    TracingProviderDesc() = default;
    TracingProviderDesc(const TracingProviderDesc&) = default;
    TracingProviderDesc& operator=(const TracingProviderDesc&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const TracingProviderDesc& other) const;
    bool operator!=(const TracingProviderDesc& other) const { return !(*this == other); }

    // m_task ascending, without duplicates.
    ZOV_TRACING_PROVIDER_FIELDS(ZOV_FIELD_DECLARE, )
};

// The custom providers, with unique names.
class TracingProvidersDesc : public IJsonSerializable
{
public:
    // jval is the array of providers; a provider of a name already held replaces it in place.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Appends the providers to the array jparent.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const TracingProvidersDesc& other) const { return m_providers == other.m_providers; }
    bool operator!=(const TracingProvidersDesc& other) const { return !(*this == other); }

    std::vector<TracingProviderDesc> m_providers;
};

// The switches and the duration of the tracing chapter, in three lists. The file holds them in the order
// required, capture, view; a read takes the view before the capture switches, and a read that fails
// keeps the members after the failing one.
#define ZOV_TRACING_REQUIRED_FIELDS(FIELD, object)                                                           \
    FIELD(object, bool, m_capture_application_startup, g_capture_application_startup_member, Bool, false)    \
    FIELD(object, int32_t, m_trace_duration, g_trace_duration_member, Int, 5)
#define ZOV_TRACING_CAPTURE_FIELDS(FIELD, object)                                                            \
    FIELD(object, bool, m_capture_gpu_context, g_capture_gpu_context, Bool, false)                           \
    FIELD(object, bool, m_capture_parallel_execution, g_capture_parallel_execution, Bool, false)
#define ZOV_TRACING_VIEW_FIELDS(FIELD, object)                                                               \
    FIELD(object, bool, m_trace_system_view, g_trace_system_view, Bool, true)
#define ZOV_TRACING_SETTINGS_FIELDS(FIELD, object)                                                           \
    ZOV_TRACING_REQUIRED_FIELDS(FIELD, object)                                                               \
    ZOV_TRACING_CAPTURE_FIELDS(FIELD, object)                                                                \
    ZOV_TRACING_VIEW_FIELDS(FIELD, object)

// The tracing chapter under "tracing_settings".
class TracingSettingsDesc : public IJsonSerializable
{
public:
    TracingSettingsDesc() = default;
    TracingSettingsDesc(const TracingSettingsDesc&) = default;
    TracingSettingsDesc& operator=(const TracingSettingsDesc&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    // The custom providers take part, so that an edit of only the providers is seen.
    bool operator==(const TracingSettingsDesc& other) const;
    bool operator!=(const TracingSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    // The scalars and the providers back to their defaults, the root group emptied (its name and paths
    // stay).
    void SetDefaults();

    ZOV_TRACING_SETTINGS_FIELDS(ZOV_FIELD_DECLARE, )
    TracingDomainsGroupDesc m_tracing_domains;
    TracingProvidersDesc m_custom_providers;
};
} // namespace Vigilo
} // namespace ZOV
