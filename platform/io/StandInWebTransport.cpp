/*
 * Answers web requests from a table keyed by URL, without a network. Respond, Fail and Hang set up
 * the table; Send records the URL, then either answers at once or parks the completion in _held
 * until Release. One mutex guards the table, the held completions and the request log, and
 * completions are called only after it is released.
 */
#include "platform/io/StandInWebTransport.h"

#include <utility>

namespace Engine::IO
{

WebResponse StandInWebTransport::ConnectionFailure()
{
    WebResponse response;
    response.result = WebRequestResult::ConnectionError;
    response.error = "Cannot connect to destination host";
    return response;
}

void StandInWebTransport::Respond(const std::string& url, long responseCode, std::vector<std::uint8_t> body)
{
    WebResponse response;
    response.responseCode = responseCode;
    response.bytes = std::move(body);
    // For example, 404 becomes a ProtocolError with the text "HTTP/1.1 404", while 302 counts as a
    // success.
    if (responseCode >= 400)
    {
        response.result = WebRequestResult::ProtocolError;
        response.error = "HTTP/1.1 " + std::to_string(responseCode);
    }
    else
    {
        response.result = WebRequestResult::Success;
    }
    std::lock_guard guard(_lock);
    Answer& answer = _answers[url];
    answer.response = std::move(response);
    // Affects later requests only: those already held stay held until Release.
    answer.hang = false;
}

void StandInWebTransport::Respond(const std::string& url, long responseCode, const std::string& body)
{
    Respond(url, responseCode, std::vector<std::uint8_t>(body.begin(), body.end()));
}

void StandInWebTransport::Fail(const std::string& url, WebRequestResult result, std::string error)
{
    std::lock_guard guard(_lock);
    Answer& answer = _answers[url];
    answer.response = WebResponse{};
    answer.response.result = result;
    answer.response.error = std::move(error);
    answer.hang = false;
}

void StandInWebTransport::Hang(const std::string& url)
{
    std::lock_guard guard(_lock);
    // An answer set earlier is kept; a new entry gets a connection failure, so Release has
    // something to deliver.
    auto [it, added] = _answers.try_emplace(url);
    if (added)
    {
        it->second.response = ConnectionFailure();
    }
    it->second.hang = true;
}

void StandInWebTransport::Release(const std::string& url)
{
    std::vector<Completion> completions;
    WebResponse response = ConnectionFailure();
    {
        std::lock_guard guard(_lock);
        if (const auto it = _answers.find(url); it != _answers.end())
        {
            response = it->second.response;
        }
        // Completions are moved out under the lock and called after it, because one may call back
        // into this object and the mutex is not recursive. The hang flag is left alone, so without
        // a Respond or Fail since Hang, later requests are held again.
        const auto [first, last] = _held.equal_range(url);
        for (auto it = first; it != last; ++it)
        {
            completions.push_back(std::move(it->second));
        }
        _held.erase(first, last);
    }
    for (auto& complete : completions)
    {
        complete(response);
    }
}

void StandInWebTransport::Clear()
{
    std::lock_guard guard(_lock);
    _answers.clear();
    // Held completions are destroyed without being called, so their requests get no answer.
    _held.clear();
    _requested.clear();
}

std::vector<std::string> StandInWebTransport::RequestedUrls() const
{
    std::lock_guard guard(_lock);
    return _requested;
}

std::size_t StandInWebTransport::HeldCount() const
{
    std::lock_guard guard(_lock);
    return _held.size();
}

void StandInWebTransport::Send(const std::string&, const std::string& url, Completion complete)
{
    WebResponse response = ConnectionFailure();
    {
        std::lock_guard guard(_lock);
        _requested.push_back(url);
        if (const auto it = _answers.find(url); it != _answers.end())
        {
            if (it->second.hang)
            {
                // The completion is kept without its method, as answers depend on the URL alone.
                _held.emplace(url, std::move(complete));
                return;
            }
            response = it->second.response;
        }
    }
    complete(std::move(response));
}

} // namespace Engine::IO
