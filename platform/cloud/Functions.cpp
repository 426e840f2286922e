/*
 * Runs a named server function for the signed-in player and hands its JSON answer back through a
 * task. The call captures the session token first; the scheduled work then turns that token into a
 * player, looks the handler up in the project state and runs it. The handler's errors are sorted
 * on the way out, so refusals keep their details and other exceptions become a plain status 500.
 */
#include "platform/cloud/Functions.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/cloud/detail/ProjectState.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace Engine::Cloud
{

World::Task<IO::JsonValue> Functions::CallAsync(const std::string& name, const IO::JsonValue& arguments)
{
    using detail::CloudRuntime;
    // Thrown straight from this call rather than through the returned task, and checked before the
    // cloud's state.
    if (!arguments.IsNull() && !arguments.IsObject())
        throw Core::ArgumentError("arguments", "The arguments of a server function are a JSON object.");
    if (auto failed = CloudRuntime::NotInitialized<IO::JsonValue>())
        return *failed;
    const std::string token = CloudRuntime::Instance().CurrentSession().token;
    const IO::JsonValue args = arguments.IsNull() ? IO::JsonValue::MakeObject() : arguments;
    return CloudRuntime::Instance().Schedule<IO::JsonValue>(
        CloudOperation::Function(name),
        [name, args, token]
        {
            // The token is resolved here, before the lookup, so a rejected session is reported
            // even when the function does not exist.
            CloudRuntime& runtime = CloudRuntime::Instance();
            FunctionRequest request{runtime.AuthorisedPlayer(token), runtime.Environment(), args};
            const auto handler = detail::ProjectState::Instance().FindFunction(name);
            if (!handler)
                throw FunctionError("The server function '" + name + "' does not exist.", 404);
            try
            {
                return (*handler)(request);
            }
            catch (const RequestFailedError&)
            {
                // Refusals pass unchanged; this clause has to stay ahead of the general one, which
                // would turn them into status 500.
                throw;
            }
            catch (const std::exception& error)
            {
                // A script error: the caller learns only that the function failed.
                Core::Log::Warning("[Cloud] Server function '" + name + "' failed: " + error.what());
                throw FunctionError("The server function '" + name + "' failed.", 500);
            }
        });
}

} // namespace Engine::Cloud
