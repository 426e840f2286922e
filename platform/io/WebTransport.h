#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine::IO
{

enum class WebRequestResult
{
    InProgress,
    Success,
    ConnectionError,
    ProtocolError,
    DataProcessingError,
};

struct WebResponse
{
    WebRequestResult result = WebRequestResult::ConnectionError;
    long responseCode = 0;
    std::vector<std::uint8_t> bytes;
    std::string error;
};

// Carries http(s) requests. The game has no network of its own: the default transport answers every request with
// a connection error, and tests install a StandInWebTransport with canned answers.
class WebTransport
{
  public:
    using Completion = std::function<void(WebResponse)>;

    virtual ~WebTransport();
    // Calls `complete` at most once, from any thread, possibly inside this call; never calling it is a hang.
    virtual void Send(const std::string& method, const std::string& url, Completion complete) = 0;
};

} // namespace Engine::IO
