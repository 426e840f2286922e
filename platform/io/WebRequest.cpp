/*
 * Runs GET requests and delivers their answers later through a queue. Send reads local addresses
 * itself and hands http(s) to the current transport; both routes wrap the answer in a call to
 * Apply and pass it to Post, which uses the installed poster or the pending queue that
 * DeliverPending empties. Apply then stores the response and runs the completion handlers. The
 * global lock covers only the transport, poster and queue. A request's State has no lock, so Apply
 * must run on the thread that uses the request.
 */
#include "platform/io/WebRequest.h"

#include "platform/core/Errors.h"
#include "platform/core/HexDigits.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/StandInWebTransport.h"

#include <deque>
#include <mutex>
#include <zip.h>

namespace Engine::IO
{

// Held by shared_ptr from both the WebRequest and its answer in flight, so an answer arriving
// after the request object is gone still finds valid memory and is dropped through the disposed
// flag.
struct WebRequest::State
{
    std::string url;
    bool sent = false;
    bool done = false;
    bool disposed = false;
    WebResponse response;
    std::vector<std::function<void()>> callbacks;
};

namespace
{

constexpr const char* kCannotConnect = "Cannot connect to destination host";

struct Shared
{
    std::mutex lock;
    std::shared_ptr<WebTransport> transport;
    WebRequest::Poster poster;
    std::deque<std::function<void()>> pending;
};

Shared& Globals()
{
    static Shared shared;
    return shared;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return Core::Strings::StartsWith(text, prefix, Core::StringComparison::OrdinalIgnoreCase);
}

// "%XX" becomes the byte; a '%' not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie inside the text: in "%41" the last index is 2 and the test passes,
        // while "%4" is copied as it is. "%20" gives 2 * 16 + 0 = 32, a space.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int high = Core::HexDigitValue(text[i + 1]);
            const int low = Core::HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

WebResponse Failure(std::string error)
{
    WebResponse response;
    response.result = WebRequestResult::ConnectionError;
    response.error = std::move(error);
    return response;
}

WebResponse Success(std::vector<std::uint8_t> bytes)
{
    WebResponse response;
    response.result = WebRequestResult::Success;
    response.responseCode = 200;
    response.bytes = std::move(bytes);
    return response;
}

// Turns a Core::Error into a failed response, so a missing file is reported through Result() and
// Error() instead of being thrown out of Send().
WebResponse ReadFile(const std::string& path)
{
    try
    {
        return Success(File::ReadAllBytes(path));
    }
    catch (const Core::Error& error)
    {
        return Failure(std::string(kCannotConnect) + ": " + error.Message());
    }
}

WebResponse ReadZipEntry(const std::string& package, const std::string& entry)
{
    int errorCode = 0;
    zip_t* archive = zip_open(package.c_str(), ZIP_RDONLY, &errorCode);
    if (archive == nullptr)
    {
        return Failure(std::string(kCannotConnect) + ": cannot open the package '" + package + "'");
    }
    // Stays the answer unless a step below replaces it, so a failed lookup, an unknown size or an
    // entry that won't open all report this text.
    WebResponse response = Failure(std::string(kCannotConnect) + ": no entry '" + entry + "' in '" + package + "'");
    const zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
    zip_stat_t info;
    if (index >= 0 && zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &info) == 0 &&
        (info.valid & ZIP_STAT_SIZE) != 0)
    {
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (file != nullptr)
        {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size));
            // An empty entry has nothing to read and counts as a complete read of 0 bytes.
            const zip_int64_t read = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
            zip_fclose(file);
            // A short read or a negative error code fails here, so truncated data is not passed on
            // as a success.
            if (read == static_cast<zip_int64_t>(bytes.size()))
            {
                response = Success(std::move(bytes));
            }
            else
            {
                response = Failure(std::string(kCannotConnect) + ": the entry '" + entry + "' is damaged");
            }
        }
    }
    zip_close(archive);
    return response;
}

// "jar:file://<package>!/<entry>". The package may be a folder laid out like the archive (desktop stand-in).
WebResponse ReadPackageUrl(std::string_view url)
{
    std::string_view rest = url.substr(4);
    const auto bang = rest.find("!/");
    if (!StartsWithIgnoreCase(rest, "file://") || bang == std::string_view::npos)
    {
        return Failure("Unsupported package URL: " + std::string(url));
    }
    const std::string package = PercentDecode(rest.substr(7, bang - 7));
    const std::string entry = PercentDecode(rest.substr(bang + 2));
    if (Directory::Exists(package))
    {
        return ReadFile(Path::Combine(package, entry));
    }
    return ReadZipEntry(package, entry);
}

WebResponse ReadLocal(const std::string& url)
{
    if (StartsWithIgnoreCase(url, "file://"))
    {
        std::string_view rest = std::string_view(url).substr(7);
        if (StartsWithIgnoreCase(rest, "localhost/"))
        {
            // Removes "localhost" but keeps the slash after it: "localhost/data/a" becomes
            // "/data/a".
            rest.remove_prefix(9);
        }
        if (!Path::IsPathRooted(rest))
        {
            return Failure("Unsupported file URL: " + url);
        }
        return ReadFile(PercentDecode(rest));
    }
    if (StartsWithIgnoreCase(url, "jar:"))
    {
        return ReadPackageUrl(url);
    }
    if (Path::IsPathRooted(url))
    {
        // A plain path is not percent-decoded, so a '%' in a file name stays literal here, unlike
        // in a file URL.
        return ReadFile(url);
    }
    return Failure("Unsupported URL: " + url);
}

bool IsHttp(const std::string& url)
{
    return StartsWithIgnoreCase(url, "http://") || StartsWithIgnoreCase(url, "https://");
}

// The poster is copied under the lock but called outside it: it may run the work at once, and that
// work may start another request, which locks again.
void Post(std::function<void()> work)
{
    WebRequest::Poster poster;
    {
        std::lock_guard guard(Globals().lock);
        if (!Globals().poster)
        {
            Globals().pending.push_back(std::move(work));
            return;
        }
        poster = Globals().poster;
    }
    poster(std::move(work));
}

// Keeps one failing handler from stopping those after it. Only exceptions derived from
// std::exception are caught.
void RunCallback(const std::function<void()>& callback, const std::string& url)
{
    try
    {
        callback();
    }
    catch (const std::exception& error)
    {
        Core::Log::Error("[WebRequest] A completion handler for '" + url + "' failed: " + error.what());
    }
}

void Apply(const std::shared_ptr<WebRequest::State>& state, WebResponse response)
{
    // An answer that comes after Dispose, or a second one, is ignored.
    if (state->disposed || state->done)
    {
        return;
    }
    state->response = std::move(response);
    state->done = true;
    // The list is taken out before the loop and done is already set, so a handler that calls
    // OnCompleted has its new callback run at once and the list being walked does not change.
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    for (const auto& callback : callbacks)
    {
        RunCallback(callback, state->url);
    }
}

std::shared_ptr<WebTransport> CurrentTransport()
{
    std::lock_guard guard(Globals().lock);
    // Made on first use, and again after SetTransport(null).
    if (!Globals().transport)
    {
        Globals().transport = std::make_shared<StandInWebTransport>();
    }
    return Globals().transport;
}

} // namespace

WebRequest::WebRequest(std::shared_ptr<State> state) : _state(std::move(state)) {}
// Leaves the source without a state: Dispose does nothing on it, and calls that go through
// Checked() throw.
WebRequest::WebRequest(WebRequest&& other) noexcept = default;

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept
{
    if (this != &other)
    {
        // The request held so far is aborted first, or its pending answer would still run its
        // handlers.
        Dispose();
        _state = std::move(other._state);
    }
    return *this;
}

WebRequest::~WebRequest()
{
    Dispose();
}

WebRequest WebRequest::Get(std::string url)
{
    auto state = std::make_shared<State>();
    state->url = std::move(url);
    // Set explicitly because a new WebResponse starts as a connection error.
    state->response.result = WebRequestResult::InProgress;
    return WebRequest(std::move(state));
}

WebRequest::State& WebRequest::Checked() const
{
    if (!_state)
    {
        throw Core::InvalidOperationError("The web request was moved away.");
    }
    return *_state;
}

WebRequest& WebRequest::Send()
{
    State& state = Checked();
    if (state.sent || state.disposed)
    {
        throw Core::InvalidOperationError("The web request was already sent or disposed.");
    }
    state.sent = true;
    std::shared_ptr<State> shared = _state;
    if (!IsHttp(state.url))
    {
        // The disk read happens here, inside Send, and blocks the caller; only applying the result
        // is deferred.
        Post([shared, response = ReadLocal(state.url)]() mutable { Apply(shared, std::move(response)); });
        return *this;
    }
    // The transport may call back from any thread or before its Send returns, so the completion
    // does nothing but Post the answer.
    CurrentTransport()->Send(
        "GET", state.url,
        [shared](WebResponse response)
        { Post([shared, response = std::move(response)]() mutable { Apply(shared, std::move(response)); }); });
    return *this;
}

bool WebRequest::IsDone() const
{
    return Checked().done;
}

WebRequestResult WebRequest::Result() const
{
    return Checked().response.result;
}

const std::string& WebRequest::Error() const
{
    return Checked().response.error;
}

long WebRequest::ResponseCode() const
{
    return Checked().response.responseCode;
}

const std::vector<std::uint8_t>& WebRequest::Bytes() const
{
    return Checked().response.bytes;
}

std::string WebRequest::Text() const
{
    const auto& bytes = Bytes();
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Core::Strings::SanitizeUtf8(Core::Strings::StripUtf8Bom(raw));
}

const std::string& WebRequest::Url() const
{
    return Checked().url;
}

void WebRequest::OnCompleted(std::function<void()> callback)
{
    State& state = Checked();
    // A disposed request also counts as done, so a callback added after Dispose runs at once.
    if (state.done)
    {
        RunCallback(callback, state.url);
        return;
    }
    state.callbacks.push_back(std::move(callback));
}

void WebRequest::Dispose()
{
    if (!_state || _state->disposed)
    {
        return;
    }
    _state->disposed = true;
    // Handlers that have not run are dropped without being told of the abort.
    _state->callbacks.clear();
    // A request that already finished keeps its result, status and error; only the body goes.
    if (!_state->done)
    {
        _state->done = true;
        _state->response = Failure("Request aborted");
    }
    _state->response.bytes.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    _state->response.bytes.shrink_to_fit();
}

void WebRequest::SetTransport(std::shared_ptr<WebTransport> transport)
{
    std::lock_guard guard(Globals().lock);
    Globals().transport = std::move(transport);
}

std::shared_ptr<WebTransport> WebRequest::Transport()
{
    return CurrentTransport();
}

void WebRequest::SetCompletionPoster(Poster poster)
{
    std::lock_guard guard(Globals().lock);
    // Work already in the pending queue is not moved to the new poster and still needs
    // DeliverPending().
    Globals().poster = std::move(poster);
}

std::size_t WebRequest::DeliverPending()
{
    // Only what was queued before the call: answers posted meanwhile wait for the next delivery, like a next frame.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(Globals().lock);
        batch.swap(Globals().pending);
    }
    // Runs with the lock released, since handlers may send new requests and so reach Post.
    for (auto& work : batch)
    {
        work();
    }
    return batch.size();
}

} // namespace Engine::IO
