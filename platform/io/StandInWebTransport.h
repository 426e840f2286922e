#pragma once

#include "platform/io/WebTransport.h"

#include <map>
#include <mutex>

namespace Engine::IO
{

// Canned http(s) answers by exact URL. Unknown URLs get a connection error, as with no network at all.
class StandInWebTransport : public WebTransport
{
  public:
    // A status of 400 or more is a protocol error carrying the body.
    void Respond(const std::string& url, long responseCode, std::vector<std::uint8_t> body);
    void Respond(const std::string& url, long responseCode, const std::string& body);
    void Fail(const std::string& url, WebRequestResult result, std::string error);
    // Requests for the URL are held unanswered until Release (or for ever).
    void Hang(const std::string& url);
    // Answers every held request for the URL with its current canned answer (Respond/Fail after Hang).
    void Release(const std::string& url);
    void Clear();

    std::vector<std::string> RequestedUrls() const;
    std::size_t HeldCount() const;

    void Send(const std::string& method, const std::string& url, Completion complete) override;

    static WebResponse ConnectionFailure();

  private:
    struct Answer
    {
        WebResponse response;
        bool hang = false;
    };

    mutable std::mutex _lock;
    std::map<std::string, Answer> _answers;
    std::multimap<std::string, Completion> _held;
    std::vector<std::string> _requested;
};

} // namespace Engine::IO
