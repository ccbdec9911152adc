#pragma once

#include <rapidjson/document.h>

namespace ZOV
{
namespace Vigilo
{
// Base of every chapter of the launcher configuration and of every element a chapter holds.
// A failed check is logged and makes the operation answer false, keeping what was assigned before it.
class IJsonSerializable
{
public:
    virtual ~IJsonSerializable() = default;

    // Fills this object from jval: a chapter gets the root object of the file, an element its own value.
    // name is the member name under which jval was found, where the caller passes one.
    virtual bool Read(const rapidjson::Value& jval, const rapidjson::Value* name) = 0;
    // Adds this object to jparent: a chapter as a member of an object, an element to an array.
    virtual bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) = 0;

protected:
    IJsonSerializable() = default;
    IJsonSerializable(const IJsonSerializable&) = default;
    IJsonSerializable& operator=(const IJsonSerializable&) = default;
};
} // namespace Vigilo
} // namespace ZOV
