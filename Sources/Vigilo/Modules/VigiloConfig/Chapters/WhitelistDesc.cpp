/*
 * Moves a set of address strings between the chapter and an array in the top-level object. Going
 * through a set drops duplicates and file order: b, a, b is written back as a, b.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/WhitelistDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
bool WhitelistDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // Cleared before the lookup, so a file without the member gives an empty set instead of
    // keeping the old one.
    m_addresses.clear();
    if (!jval.HasMember(g_ip_whitelist_member))
        return true;
    if (!ZOV_CHECK(jval[g_ip_whitelist_member].IsArray()))
        return false;
    for (const rapidjson::Value& element : jval[g_ip_whitelist_member].Elements())
    {
        const JsonView ip_address(element);
        // An element of another kind ends the read; the addresses before it stay.
        if (!ZOV_CHECK(ip_address.IsString()))
            return false;
        m_addresses.insert(ip_address.GetString());
    }
    return true;
}

bool WhitelistDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    rapidjson::Value addresses(rapidjson::kArrayType);
    // The loop variable must stay a reference: the document points at the set's own string, and a
    // copy would be gone after the iteration.
    for (const std::string& address : m_addresses)
        addresses.PushBack(rapidjson::Value(KeyRef(address)), jdoc.GetAllocator());
    jparent.AddMember(KeyRef(g_ip_whitelist_member), addresses, jdoc.GetAllocator());
    return true;
}
} // namespace Vigilo
} // namespace ZOV
