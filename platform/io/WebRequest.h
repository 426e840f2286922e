#pragma once

#include "platform/io/WebTransport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::IO
{

// A GET request. Local addresses ("file://" + absolute path, percent-decoded; a plain absolute path;
// "jar:file://<package>!/<entry>" from a zip package or a folder standing in for one) are read from disk;
// "http://" and "https://" go to the installed WebTransport. A missing local file is a connection error.
// The answer never lands inside Send(): it is posted to the main thread and applied there, so callers poll
// IsDone() once a frame or wait for it.
class WebRequest
{
  public:
    using Poster = std::function<void(std::function<void()>)>;

    static WebRequest Get(std::string url);

    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    // Disposes (aborts a pending request).
    ~WebRequest();

    // InvalidOperationError when sent twice or after Dispose.
    WebRequest& Send();
    bool IsDone() const;
    WebRequestResult Result() const;
    const std::string& Error() const;
    // 200 for a local file read; the transport's status for http(s); 0 without an answer.
    long ResponseCode() const;
    const std::vector<std::uint8_t>& Bytes() const;
    // UTF-8 with a leading BOM dropped (invalid sequences read as U+FFFD).
    std::string Text() const;
    const std::string& Url() const;
    // Runs on the main thread when the answer lands; at once when it already has. Errors are logged.
    void OnCompleted(std::function<void()> callback);
    // Drops a pending answer (the request ends as a connection error "Request aborted") and frees the body.
    void Dispose();

    // Installs the http(s) transport; null restores the default that fails every request with a connection error.
    static void SetTransport(std::shared_ptr<WebTransport> transport);
    static std::shared_ptr<WebTransport> Transport();
    // How answers reach the main thread: the app installs the engine's next-frame main-thread queue. Without a
    // poster, answers wait in this module's own queue until DeliverPending() runs them.
    static void SetCompletionPoster(Poster poster);
    static std::size_t DeliverPending();

    struct State;

  private:
    explicit WebRequest(std::shared_ptr<State> state);
    State& Checked() const;

    std::shared_ptr<State> _state;
};

} // namespace Engine::IO
