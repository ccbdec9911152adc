/*
 * Holds the tracing chapter: a tree of named domain switches, a list of custom providers and a set
 * of plain fields. TracingSettingsDesc::Read takes the fields, then the tree, rebuilds the tree
 * from two domain files when both paths are set, and reads the providers last. A group handles its
 * sub-groups by calling its own Read, Write and CollectDomains on them. Write keeps the same order
 * and attaches the chapter even when a part of it fails, so its result has to be looked at.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/TracingSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Utils/Utils/PlatformDetail.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/NestedGroup.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"
#include "Vigilo/Modules/VigiloConfig/KeyboardShortcut.h"
#include "Vigilo/Modules/VigiloConfig/UiStrings.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace ZOV
{
namespace Vigilo
{
namespace
{
const std::string& DefaultGroupName()
{
    // A function static, so that a group constructed during static initialisation already finds
    // the name built.
    static const std::string s_name = g_tracing_domains_member;
    return s_name;
}

// The first sub-group of that name, or null.
const TracingDomainsGroupDesc* FindGroup(const std::vector<TracingDomainsGroupDesc>& groups,
                                         const std::string& name)
{
    const auto found =
        std::find_if(groups.begin(), groups.end(),
                     [&name](const TracingDomainsGroupDesc& group) { return group.m_name == name; });
    // The pointer leads into groups and dies when that vector changes; MergeTracingDomains is done
    // with it before it clears m_groups.
    return found != groups.end() ? &*found : nullptr;
}
} // namespace

TracingDomainsGroupDesc::TracingDomainsGroupDesc() : m_name(DefaultGroupName()) {}

TracingDomainsGroupDesc::TracingDomainsGroupDesc(std::string name) : m_name(std::move(name)) {}

bool TracingDomainsGroupDesc::operator==(const TracingDomainsGroupDesc& other) const
{
    // Order counts, as the lists are compared element by element. The two domain-file paths are
    // not compared, so trees merged from different files can be equal.
    return m_name == other.m_name && m_domains == other.m_domains && m_groups == other.m_groups;
}

bool TracingDomainsGroupDesc::Read(const rapidjson::Value& value)
{
    // Only the root enters here: it finds its own key in value and hands the member to the
    // two-argument Read, which sub-groups enter directly.
    ZOV_NESTED_GROUP_READ_FROM(value, g_tracing_domains_member, domains)
}

bool TracingDomainsGroupDesc::Read(const rapidjson::Value& value, const rapidjson::Value* jname)
{
    // OptionDesc has no default constructor, so the last two arguments start each domain as an
    // unnamed switch that is off, before its Read fills it.
    ZOV_NESTED_GROUP_READ_NAME()
    ZOV_NESTED_GROUP_READ_MEMBERS(TracingDomainsGroupDesc, domain, domains, OptionDesc, std::string(), false)
}

bool TracingDomainsGroupDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    rapidjson::Value group_object(rapidjson::kObjectType);
    // A group with neither domains nor sub-groups still leaves an empty object under its name, so
    // the next Read finds it again.
    ZOV_NESTED_GROUP_WRITE(domain, domains, KeyRef(m_name))
}

// Appends the group's own domains, then those of its sub-groups, depth first. out is never
// cleared, which lets the recursion share one list: a group holding a, with sub-groups holding b,
// c and d, gives a, b, c, d.
void TracingDomainsGroupDesc::CollectDomains(std::vector<OptionDesc>& out) const
{
    out.insert(out.end(), m_domains.begin(), m_domains.end());
    for (const TracingDomainsGroupDesc& group : m_groups)
        group.CollectDomains(out);
}

// Each line names one domain, and a leading # switches it off: "  #Render" gives Render disabled,
// "Render" gives it enabled. An empty path, a file that cannot be opened and an empty file all
// return an empty list, so the caller cannot tell them apart by the result.
std::vector<OptionDesc> TracingDomainsGroupDesc::ReadDomainsFromFile(const std::string& domain_filter_path)
{
    static const std::string kParallelExecution = "Parallel Execution";
    static const std::set<char> kHash = {'#'};
    std::vector<OptionDesc> domains;
    if (!ZOV_CHECK(!domain_filter_path.empty()))
        return domains;
    std::ifstream domain_filter_fs(OS_UTILS::Platform::ToOsPath(domain_filter_path));
    if (!ZOV_CHECK(domain_filter_fs.good()))
        return domains;
    std::string line;
    while (std::getline(domain_filter_fs, line))
    {
        // Trimmed before line[0] is tested, so that an indented # is still seen.
        line = Trim(line, WhitespaceCharacters(), true, true);
        // A blank line would otherwise become an enabled domain without a name.
        if (line.empty())
            continue;
        const bool enabled = line[0] != '#';
        std::string name = Trim(line, kHash, true, true);
        // Compared once the # is gone, so this entry is left out whether it is switched on or off.
        if (name == kParallelExecution)
            continue;
        domains.emplace_back(std::move(name), enabled);
    }
    return domains;
}

// Rebuilds the tree as at most two sub-groups, the built-in domains first and the user domains
// second. With no_groups set, the switches of the user file are ignored: built-in domains keep the
// state of their own file and the domains of the new user group are all switched on. The old
// m_groups is consulted along the way and replaced only at the end.
void TracingDomainsGroupDesc::MergeTracingDomains(const std::string& builtin_path,
                                                  const std::string& user_path, bool no_groups)
{
    static const std::string kLegacyUserGroup = "User Domains";
    const std::string& builtin_caption = *GetUiStrings().Text(103);
    const std::string& user_caption = *GetUiStrings().Text(104);

    // When Read calls this, the arguments refer to these same members; the self-assignment leaves
    // them unchanged.
    m_builtin_domains_path = builtin_path;
    m_user_domains_path = user_path;

    // A tree of the older layout keeps its user group. Its domain file would only be obsolete once the
    // merged tree is saved, and nothing here saves it, so the file stays.
    TracingDomainsGroupDesc legacy(std::string{});
    if (!no_groups)
    {
        if (const TracingDomainsGroupDesc* found = FindGroup(m_groups, kLegacyUserGroup))
        {
            // A copy, because m_groups is cleared before this group is put back under the present
            // caption. Setting no_groups then stops the user file from overriding the built-in
            // switches.
            legacy = *found;
            legacy.m_name = user_caption;
            no_groups = true;
        }
    }

    std::vector<OptionDesc> builtin = ReadDomainsFromFile(builtin_path);
    std::vector<OptionDesc> user = ReadDomainsFromFile(user_path);

    TracingDomainsGroupDesc builtin_group(builtin_caption);
    TracingDomainsGroupDesc user_group(user_caption);
    for (OptionDesc& domain : builtin)
    {
        // A name in both files goes to the built-in group, and its first entry in the user list is
        // dropped. With Render in the built-in file and #Render in the user file, Render ends up
        // off, or on when no_groups is set.
        const auto same =
            std::find_if(user.begin(), user.end(),
                         [&domain](const OptionDesc& other) { return other.name == domain.name; });
        if (same != user.end())
        {
            // The switch has to be copied before the erase, which invalidates same.
            if (!no_groups)
                domain.enabled = same->enabled;
            user.erase(same);
        }
        builtin_group.m_domains.push_back(domain);
    }

    // Names the old built-in group held, at any depth, are struck from the user list. A domain
    // that has since left the built-in file thus does not turn up as a user domain: if the old
    // group held A and the user file lists A and B, only B remains.
    std::set<std::string> known;
    if (const TracingDomainsGroupDesc* held = FindGroup(m_groups, builtin_caption))
    {
        std::vector<OptionDesc> held_domains;
        held->CollectDomains(held_domains);
        for (const OptionDesc& domain : held_domains)
            known.insert(domain.name);
    }
    user.erase(std::remove_if(user.begin(), user.end(),
                              [&known](const OptionDesc& domain) { return known.count(domain.name) != 0; }),
               user.end());
    for (OptionDesc& domain : user)
    {
        if (no_groups)
            domain.enabled = true;
        user_group.m_domains.push_back(domain);
    }

    // The old groups can go only now, since legacy and known were filled from them.
    m_domains.clear();
    m_groups.clear();
    if (!builtin_group.m_domains.empty())
        m_groups.push_back(builtin_group);
    // The kept group replaces the one made from the user file instead of joining it, as both carry
    // the same caption.
    if (!legacy.m_domains.empty())
        m_groups.push_back(legacy);
    else if (!user_group.m_domains.empty())
        m_groups.push_back(user_group);
    // Write uses m_name as the member key, so the root must bear the name under which Read looks
    // for it.
    m_name = DefaultGroupName();
}

// Each member by the rule of its kind.
#define ZOV_READ_PROVIDER_FIELD(object, type, member, key, kind, default_value)                              \
    ZOV_READ_PROVIDER_##kind(object, type, member, key, kind, default_value)
// The kind of a field selects its reading rule by token pasting: Mask expands to
// ZOV_READ_PROVIDER_Mask and so to ZOV_FIELD_READ_ELSE_DEFAULT. A new kind in the field list needs
// its own line here, or Read does not compile.
#define ZOV_READ_PROVIDER_String ZOV_FIELD_READ_REQUIRED
#define ZOV_READ_PROVIDER_Bool ZOV_FIELD_READ_REQUIRED
#define ZOV_READ_PROVIDER_Mask ZOV_FIELD_READ_ELSE_DEFAULT
#define ZOV_READ_PROVIDER_Tasks ZOV_FIELD_READ_OPTIONAL
#define ZOV_FIELD_TAKE_Mask(object, member, key) ZOV_FIELD_TAKE(object, member, key, Uint64)
// Every task must be an unsigned integer; they are kept sorted, once each.
#define ZOV_FIELD_TAKE_Tasks(object, member, key)                                                            \
    if (!ZOV_CHECK(object[key].IsArray()))                                                                   \
        return false;                                                                                        \
    std::set<uint32_t> tasks;                                                                                \
    for (const rapidjson::Value& element : object[key].Elements())                                           \
    {                                                                                                        \
        const JsonView task(element);                                                                        \
        if (!ZOV_CHECK(task.IsUint()))                                                                       \
            return false;                                                                                    \
        tasks.insert(task.GetUint());                                                                        \
    }                                                                                                        \
    member.assign(tasks.begin(), tasks.end());

bool TracingProviderDesc::operator==(const TracingProviderDesc& other) const
{
    return true ZOV_TRACING_PROVIDER_FIELDS(ZOV_FIELD_EQUALS, );
}

bool TracingProviderDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // Tasks pass through a set before they are assigned, so [7, 3, 7] is held as 3, 7. One element
    // that is not an unsigned integer fails the whole provider.
    ZOV_TRACING_PROVIDER_FIELDS(ZOV_READ_PROVIDER_FIELD, jval)
    return true;
}

bool TracingProviderDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    ZOV_ITEM_WRITE(provider, ZOV_TRACING_PROVIDER_FIELDS(ZOV_FIELD_WRITE, provider))
}

// Merges into the list instead of replacing it: a provider whose name is already held overwrites
// that entry in place, and a new name is appended. Holding A and B, a file with B and C gives A,
// the file's B, then C. A bad provider ends the read, with those before it already merged.
bool TracingProvidersDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsArray()))
        return false;
    for (const rapidjson::Value& custom_provider : jval.Elements())
    {
        TracingProviderDesc provider;
        if (!ZOV_CHECK(provider.Read(custom_provider, nullptr)))
            return false;
        const auto same = std::find_if(m_providers.begin(), m_providers.end(),
                                       [&provider](const TracingProviderDesc& held)
                                       { return held.m_name == provider.m_name; });
        if (same != m_providers.end())
            *same = provider;
        else
            m_providers.push_back(provider);
    }
    return true;
}

bool TracingProvidersDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    // jparent is the array that receives the providers; adding it under its key is left to the
    // caller.
    if (!ZOV_CHECK(jparent.IsArray()))
        return false;
    for (TracingProviderDesc& provider : m_providers)
    {
        if (!ZOV_CHECK(provider.Write(jparent, jdoc)))
            return false;
    }
    return true;
}

bool TracingSettingsDesc::operator==(const TracingSettingsDesc& other) const
{
    return m_tracing_domains == other.m_tracing_domains &&
           m_custom_providers == other.m_custom_providers ZOV_TRACING_SETTINGS_FIELDS(ZOV_FIELD_EQUALS, );
}

bool TracingSettingsDesc::IsDefault() const
{
    static const TracingSettingsDesc s_defaults;
    return *this == s_defaults;
}

// The tree and the providers stand outside the field list, here as in operator==, Read and Write.
// Another member kept outside it needs its own line in each of them.
void TracingSettingsDesc::SetDefaults()
{
    ZOV_TRACING_SETTINGS_FIELDS(ZOV_FIELD_RESET, )
    m_tracing_domains.m_domains.clear();
    m_tracing_domains.m_groups.clear();
    m_custom_providers.m_providers.clear();
}

bool TracingSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // A missing chapter succeeds and changes nothing, so a caller that wants defaults in that case
    // has to call SetDefaults first.
    if (!jval.HasMember(g_tracing_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_tracing_settings_member].IsObject()))
        return false;
    const JsonView tracing_settings_object = jval[g_tracing_settings_member];

    ZOV_TRACING_REQUIRED_FIELDS(ZOV_FIELD_READ_REQUIRED, tracing_settings_object)
    ZOV_TRACING_VIEW_FIELDS(ZOV_FIELD_READ_OR_DEFAULT, tracing_settings_object)
    ZOV_TRACING_CAPTURE_FIELDS(ZOV_FIELD_READ_OR_DEFAULT, tracing_settings_object)

    if (!ZOV_CHECK(m_tracing_domains.Read(tracing_settings_object)))
        return false;
    // The last argument comes from the tree just read: without sub-groups there are no earlier
    // choices to respect, and the merge ignores the user file's switches.
    if (!m_tracing_domains.m_builtin_domains_path.empty() && !m_tracing_domains.m_user_domains_path.empty())
        m_tracing_domains.MergeTracingDomains(m_tracing_domains.m_builtin_domains_path,
                                              m_tracing_domains.m_user_domains_path,
                                              m_tracing_domains.m_groups.empty());

    // Without this member the providers already held are kept, in line with the merging Read of
    // the list.
    if (tracing_settings_object.HasMember(g_custom_providers))
    {
        if (!ZOV_CHECK(m_custom_providers.Read(tracing_settings_object[g_custom_providers], nullptr)))
            return false;
    }
    return true;
}

bool TracingSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings(rapidjson::kObjectType);
    ZOV_TRACING_SETTINGS_FIELDS(ZOV_FIELD_WRITE, settings)
    const bool domains_written = m_tracing_domains.Write(settings, jdoc);
    // Providers are written only if the domains succeeded; otherwise their array goes in empty.
    // Both are attached either way, so a false result can come with a partly filled chapter in
    // jparent.
    bool providers_written = false;
    rapidjson::Value providers(rapidjson::kArrayType);
    if (domains_written)
        providers_written = m_custom_providers.Write(providers, jdoc);
    settings.AddMember(KeyRef(g_custom_providers), providers, allocator);
    jparent.AddMember(KeyRef(g_tracing_settings_member), settings, allocator);
    return domains_written && providers_written;
}
} // namespace Vigilo
} // namespace ZOV
