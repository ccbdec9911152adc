#pragma once

// The host's receiver of errors the user should hear about: a rename onto an existing name (storage error 7)
// and the code of a failed copy or open. The host owns it.

class IFileErrorHandler
{
public:
    virtual void OnError(unsigned int code) = 0;
    virtual ~IFileErrorHandler() = default;
};

namespace ZOV
{
using ::IFileErrorHandler;
} // namespace ZOV
