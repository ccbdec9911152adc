/*
 * Looks things up in a JSON value of unknown kind by testing the kind first and falling back to
 * null, an empty text or an empty range. Views point at values they do not own, so the document
 * must outlive them.
 */
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
const rapidjson::Value& JsonView::Null()
{
    // Static, because a view keeps this address after the call returns.
    static const rapidjson::Value s_null;
    return s_null;
}

int& NestingDepth::Counter()
{
    // One count per thread, so parallel reads do not add to each other's depth.
    thread_local int t_depth = 0;
    return t_depth;
}

bool JsonView::HasMember(const char* name) const
{
    return m_value->IsObject() && m_value->FindMember(name) != m_value->MemberEnd();
}

JsonView JsonView::operator[](const char* name) const
{
    if (!m_value->IsObject())
        return JsonView(Null());
    const MemberIterator member = m_value->FindMember(name);
    // A member holding null looks like an absent one here; HasMember tells them apart.
    return JsonView(member != m_value->MemberEnd() ? member->value : Null());
}

const rapidjson::Value::Member* JsonView::FindMember(const char* name) const
{
    if (!m_value->IsObject())
        return nullptr;
    const MemberIterator member = m_value->FindMember(name);
    return member != m_value->MemberEnd() ? &*member : nullptr;
}

std::string JsonView::GetString() const
{
    return m_value->IsString() ? std::string(m_value->GetString()) : std::string();
}

JsonView::Range<JsonView::MemberIterator> JsonView::Members() const
{
    if (!m_value->IsObject())
        return {MemberIterator(), MemberIterator()};
    return {m_value->MemberBegin(), m_value->MemberEnd()};
}

JsonView::Range<JsonView::ElementIterator> JsonView::Elements() const
{
    if (!m_value->IsArray())
        return {nullptr, nullptr};
    return {m_value->Begin(), m_value->End()};
}
} // namespace Vigilo
} // namespace ZOV
