#pragma once

// The read and write of a named group that holds a list of items and sub-groups of its own kind. In the
// file a group is an object member of its parent, named by the group: its member <plural> holds the items
// and every object member is a sub-group. The bodies expand inside the group's own Read and Write, so
// that every check is logged under that function, with the expression text naming that group's locals.
//
// The group class has m_name, m_<plural> (the items), m_groups and kMaxGroupDepth; its key is
// g_<plural>_member. singular names one item (metric, domain), plural the list (metrics, domains); the
// locals are <singular>, <singular>_value, <plural>_array and <plural>_group. A reader includes the
// logging header and JsonAccess.h.

// Read(const rapidjson::Value& value, const rapidjson::Value* jname), up to the group's object as jval:
// the name is taken first, so that a group of another kind is still named.
#define ZOV_NESTED_GROUP_READ_NAME()                                                                         \
    const NestingDepth depth;                                                                                \
    if (!ZOV_CHECK(!!jname))                                                                                 \
        return false;                                                                                        \
    if (!ZOV_CHECK(jname->IsString()))                                                                       \
        return false;                                                                                        \
    m_name = JsonView(*jname).GetString();                                                                   \
    const JsonView jval(value);

// The rest of that Read: the sub-groups in file order, then the items. A sub-group or an item that fails
// is left out and fails the result; the others are kept.
#define ZOV_NESTED_GROUP_READ_MEMBERS(Group, singular, plural, Item, ...)                                    \
    if (!ZOV_CHECK(jval.IsObject()))                                                                         \
        return false;                                                                                        \
    if (!ZOV_CHECK(depth.Value() <= kMaxGroupDepth))                                                         \
        return false;                                                                                        \
    bool result = true;                                                                                      \
    m_groups.clear();                                                                                        \
    for (const auto& group_member : jval.Members())                                                          \
    {                                                                                                        \
        if (!group_member.value.IsObject())                                                                  \
            continue;                                                                                        \
        Group plural##_group;                                                                                \
        if (!ZOV_CHECK(plural##_group.Read(group_member.value, &group_member.name)))                         \
        {                                                                                                    \
            result = false;                                                                                  \
            continue;                                                                                        \
        }                                                                                                    \
        m_groups.push_back(std::move(plural##_group));                                                       \
    }                                                                                                        \
    m_##plural.clear();                                                                                      \
    if (!jval.HasMember(g_##plural##_member))                                                                \
        return result;                                                                                       \
    if (!ZOV_CHECK(jval[g_##plural##_member].IsArray()))                                                     \
        return false;                                                                                        \
    for (const rapidjson::Value& singular##_value : jval[g_##plural##_member].Elements())                    \
    {                                                                                                        \
        Item singular{__VA_ARGS__};                                                                          \
        if (!ZOV_CHECK(singular.Read(singular##_value, nullptr)))                                            \
        {                                                                                                    \
            result = false;                                                                                  \
            continue;                                                                                        \
        }                                                                                                    \
        m_##plural.push_back(std::move(singular));                                                           \
    }                                                                                                        \
    return result;

// The body of a Read that takes the root group from the member key of parent; without that member the
// group is emptied.
#define ZOV_NESTED_GROUP_READ_FROM(parent, key, plural)                                                      \
    const JsonView jval(parent);                                                                             \
    if (!ZOV_CHECK(jval.IsObject()))                                                                         \
        return false;                                                                                        \
    const rapidjson::Value::Member* member = jval.FindMember(key);                                           \
    if (member == nullptr)                                                                                   \
    {                                                                                                        \
        m_##plural.clear();                                                                                  \
        m_groups.clear();                                                                                    \
        return true;                                                                                         \
    }                                                                                                        \
    return Read(member->value, &member->name);

// Write(rapidjson::Value& jparent, rapidjson::Document& jdoc), once jparent is checked and group_object
// made: the items (when there are any), the sub-groups, then group_object added under group_name.
#define ZOV_NESTED_GROUP_WRITE(singular, plural, group_name)                                                 \
    bool result = true;                                                                                      \
    if (!m_##plural.empty())                                                                                 \
    {                                                                                                        \
        rapidjson::Value plural##_array(rapidjson::kArrayType);                                              \
        for (auto& singular : m_##plural)                                                                    \
        {                                                                                                    \
            if (!ZOV_CHECK(singular.Write(plural##_array, jdoc)))                                            \
                result = false;                                                                              \
        }                                                                                                    \
        group_object.AddMember(KeyRef(g_##plural##_member), plural##_array, jdoc.GetAllocator());            \
    }                                                                                                        \
    for (auto& plural##_group : m_groups)                                                                    \
    {                                                                                                        \
        if (!ZOV_CHECK(plural##_group.Write(group_object, jdoc)))                                            \
            result = false;                                                                                  \
    }                                                                                                        \
    jparent.AddMember(group_name, group_object, jdoc.GetAllocator());                                        \
    return result;
