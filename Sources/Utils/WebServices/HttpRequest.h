#pragma once

// The web-services client's one way to talk HTTP: synchronous POSTs with a time limit and a queue of
// asynchronous GETs that end in a callback.

#include <functional>
#include <string>

struct IHttpRequest
{
    enum ReturnCode : int
    {
        Success = 0,
        ProxyError = 1,
        ConnectionError = 2,
        TimeoutError = 3,
        TlsError = 4,
        OtherError = 5
    };

    using Callback = std::function<void(std::string data, std::string error)>;

    virtual ~IHttpRequest() = default;
    // A "file://" URL is read at once; any other is queued for ProcessQueue.
    virtual void Get(std::string url) = 0;
    // Sends synchronously; the outcome is kept for GetReturnCode.
    virtual void Post(std::string url, std::string body, unsigned timeoutSeconds) = 0;
    // Delivers a finished GET to the callback, then starts the next queued one.
    virtual void ProcessQueue() = 0;
    // From the start of a GET until ProcessQueue has delivered it; queued URLs do not count.
    virtual bool IsBusy() = 0;
    virtual void SetCallback(Callback callback) = 0;
    // The outcome of the last Post; Success before any.
    virtual ReturnCode GetReturnCode() = 0;
};

// Makes every request object of the library; the caller owns the result. Replaceable, so that another
// implementation can stand in.
using HttpRequestFactoryFunction = IHttpRequest* (*)();
IHttpRequest* CreateDefaultHttpRequest();
extern HttpRequestFactoryFunction HttpRequestFactory;
