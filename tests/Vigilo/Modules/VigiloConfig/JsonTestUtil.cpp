#include "JsonTestUtil.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ZovTest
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
    // The writer refuses a value JSON cannot hold (a non-finite number) and stops there.
    const bool whole = value.Accept(writer);
    const std::string text(buffer.GetString(), buffer.GetSize());
    return whole ? text : "<cut short: " + text + ">";
}
} // namespace ZovTest
