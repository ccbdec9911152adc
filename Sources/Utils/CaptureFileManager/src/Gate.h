#pragma once

#include <cstddef>

namespace gear_box
{
// A byte-message gate: the bytes reserved since the last Commit or Reset form one message.
class IGate
{
public:
    // n writable bytes appended to the current message, or null (the writer then drops the message).
    // The pointer is valid only until the next call on the gate.
    virtual char* Reserve(std::size_t n) = 0;
    // Ends the message; true when it was accepted, otherwise the result of Reset.
    virtual bool Commit() = 0;
    virtual ~IGate() = default;
    // Drops the current message; always false.
    virtual bool Reset() = 0;
};
} // namespace gear_box
