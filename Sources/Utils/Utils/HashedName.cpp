/*
 * Computes the hash before storing the text, as the members are declared, so the string
 * constructor can still move its argument.
 */
#include "Utils/Utils/HashedName.h"

#include <utility>

HashedName::HashedName(const char* name)
    : m_hash(name != nullptr ? Hash(name) : 0), m_name(name != nullptr ? name : "")
{
}

HashedName::HashedName(std::string name) : m_hash(Hash(name)), m_name(std::move(name)) {}
