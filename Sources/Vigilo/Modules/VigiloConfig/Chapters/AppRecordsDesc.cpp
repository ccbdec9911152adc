#include "Vigilo/Modules/VigiloConfig/Chapters/AppRecordsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/ConfigLog.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <algorithm>

namespace ZOV
{
namespace Vigilo
{
namespace
{
// Copy assignment between types is refused under the operator's own name, as the launcher logs it.
void ReportTypeMismatch(const char* function, int line)
{
    ReportError(function, __FILE__, line, "m_type == other.m_type: ");
}
} // namespace

AppRecordDesc::AppRecordDesc(int32_t type) : m_type(type) {}

AppRecordDesc& AppRecordDesc::operator=(const AppRecordDesc& other)
{
    if (m_type != other.m_type)
    {
        ReportTypeMismatch("ZOV::Vigilo::AppRecordDesc::operator =", __LINE__);
        return *this;
    }
    m_app_argument_1 = other.m_app_argument_1;
    m_app_argument_2 = other.m_app_argument_2;
    m_environment = other.m_environment;
    m_uwp_sid = other.m_uwp_sid;
    return *this;
}

bool AppRecordDesc::operator==(const AppRecordDesc& other) const
{
    return m_type == other.m_type && m_app_argument_1 == other.m_app_argument_1 &&
           m_app_argument_2 == other.m_app_argument_2 && m_uwp_sid == other.m_uwp_sid;
}

bool AppRecordDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    if (m_type != kDesktop && m_type != kUwp)
        return true;
    const JsonView jval(value);
    // An element of another kind is never searched for members.
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (m_type == kDesktop)
    {
        if (!ZOV_CHECK(jval.HasMember(g_command_line_member)))
            return false;
        if (!ZOV_CHECK(jval[g_command_line_member].IsString()))
            return false;
        m_app_argument_1 = jval[g_command_line_member].GetString();
        if (!ZOV_CHECK(!m_app_argument_1.empty()))
            return false;
        if (!ZOV_CHECK(jval.HasMember(g_working_dir_member)))
            return false;
        if (!ZOV_CHECK(jval[g_working_dir_member].IsString()))
            return false;
        m_app_argument_2 = jval[g_working_dir_member].GetString();
        if (jval.HasMember(g_environment_member))
        {
            if (!ZOV_CHECK(jval[g_environment_member].IsString()))
                return false;
            m_environment = jval[g_environment_member].GetString();
        }
        return true;
    }
    if (!ZOV_CHECK(jval.HasMember(g_package_name_member)))
        return false;
    if (!ZOV_CHECK(jval[g_package_name_member].IsString()))
        return false;
    m_app_argument_1 = jval[g_package_name_member].GetString();
    if (!ZOV_CHECK(!m_app_argument_1.empty()))
        return false;
    if (!ZOV_CHECK(jval.HasMember(g_user_model_id_member)))
        return false;
    if (!ZOV_CHECK(jval[g_user_model_id_member].IsString()))
        return false;
    m_app_argument_2 = jval[g_user_model_id_member].GetString();
    if (!ZOV_CHECK(!m_app_argument_2.empty()))
        return false;
    if (!ZOV_CHECK(jval.HasMember(g_sid_member)))
        return false;
    if (!ZOV_CHECK(jval[g_sid_member].IsString()))
        return false;
    m_uwp_sid = jval[g_sid_member].GetString();
    return ZOV_CHECK(!m_uwp_sid.empty());
}

bool AppRecordDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsArray()))
        return false;
    if (!ZOV_CHECK(!m_app_argument_1.empty()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value record(rapidjson::kObjectType);
    if (m_type == kDesktop)
    {
        record.AddMember(KeyRef(g_command_line_member), CopyString(m_app_argument_1, jdoc), allocator);
        record.AddMember(KeyRef(g_working_dir_member), CopyString(m_app_argument_2, jdoc), allocator);
        if (!m_environment.empty())
            record.AddMember(KeyRef(g_environment_member), CopyString(m_environment, jdoc), allocator);
    }
    else if (m_type == kUwp)
    {
        if (!ZOV_CHECK(!m_uwp_sid.empty()))
            return false;
        if (!ZOV_CHECK(!m_app_argument_2.empty()))
            return false;
        record.AddMember(KeyRef(g_package_name_member), CopyString(m_app_argument_1, jdoc), allocator);
        record.AddMember(KeyRef(g_user_model_id_member), CopyString(m_app_argument_2, jdoc), allocator);
        record.AddMember(KeyRef(g_sid_member), CopyString(m_uwp_sid, jdoc), allocator);
    }
    jparent.PushBack(record, allocator);
    return true;
}

AppRecordsDesc::AppRecordsDesc(int32_t type) : m_type(type), m_name(GetNameByType(type)) {}

AppRecordsDesc& AppRecordsDesc::operator=(const AppRecordsDesc& other)
{
    if (m_type != other.m_type)
    {
        ReportTypeMismatch("ZOV::Vigilo::AppRecordsDesc::operator =", __LINE__);
        return *this;
    }
    m_records = other.m_records;
    return *this;
}

bool AppRecordsDesc::operator==(const AppRecordsDesc& other) const
{
    return m_type == other.m_type && m_records == other.m_records;
}

std::string AppRecordsDesc::GetNameByType(int32_t type)
{
    if (type == AppRecordDesc::kDesktop)
        return g_desktop_apps_member;
    if (type == AppRecordDesc::kUwp)
        return g_uwp_apps_member;
    ReportError("ZOV::Vigilo::AppRecordsDesc::GetNameByType", __FILE__, __LINE__,
                "::internal::unconditional_alert(): App record type is not supported!");
    return std::string();
}

bool AppRecordsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    if (!ZOV_CHECK(!m_name.empty()))
        return false;
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    m_records.clear();
    if (!jval.HasMember(m_name))
        return true;
    if (!ZOV_CHECK(jval[m_name].IsArray()))
        return false;
    for (const rapidjson::Value& app_record_value : jval[m_name].Elements())
    {
        AppRecordDesc app_record(m_type);
        if (!ZOV_CHECK(app_record.Read(app_record_value, nullptr)))
            return false;
        if (std::find(m_records.begin(), m_records.end(), app_record) == m_records.end())
            m_records.push_back(app_record);
    }
    return true;
}

bool AppRecordsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    if (!ZOV_CHECK(!m_name.empty()))
        return false;
    rapidjson::Value app_records_array(rapidjson::kArrayType);
    for (AppRecordDesc& app_record : m_records)
    {
        if (!ZOV_CHECK(app_record.Write(app_records_array, jdoc)))
            return false;
    }
    jparent.AddMember(KeyRef(m_name), app_records_array, jdoc.GetAllocator());
    return true;
}
} // namespace Vigilo
} // namespace ZOV
