#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZovTest
{
// Parses a JSON text; a parse error leaves the document null, as the configuration reader does.
rapidjson::Document Parse(const std::string& json);
// The compact JSON text of a value; marked as cut short when the writer refused part of it.
std::string ToJson(const rapidjson::Value& value);

// The outcome of one read: its result and the messages logged during it, in order.
struct ReadOutcome
{
    bool result = false;
    std::vector<std::string> messages;
};

// Runs reader(document) for the JSON text and records what it logged.
template<class Reader> ReadOutcome ReadJson(const std::string& json, Reader reader);

// An object document with one member, the chapter under test written into it.
template<class Chapter> std::string WriteChapter(Chapter& chapter, bool* result = nullptr);
} // namespace ZovTest

#include "LogRecorder.h"

namespace ZovTest
{
template<class Reader> ReadOutcome ReadJson(const std::string& json, Reader reader)
{
    const rapidjson::Document document = Parse(json);
    ZovTest::ScopedLogCapture capture;
    ReadOutcome outcome;
    outcome.result = reader(static_cast<const rapidjson::Value&>(document));
    outcome.messages = capture.Messages();
    return outcome;
}

template<class Chapter> std::string WriteChapter(Chapter& chapter, bool* result)
{
    rapidjson::Document document;
    document.SetObject();
    const bool written = chapter.Write(document, document);
    if (result != nullptr)
        *result = written;
    return ToJson(document);
}
} // namespace ZovTest
