#include "JsonTestUtil.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace VigiloTest
{
rapidjson::Document Parse(const std::string& json)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError())
        document.SetNull();
    return document;
}

std::string ToJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
} // namespace VigiloTest
