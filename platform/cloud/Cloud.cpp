/*
 * Forwards the cloud's start-up and state calls to the one CloudRuntime, so this class keeps no
 * state of its own. Resetting is the exception: it also empties the analytics buffer, the economy
 * snapshot, the faults and the project set-up.
 */
#include "platform/cloud/Cloud.h"

#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/CloudProject.h"
#include "platform/cloud/detail/AnalyticsBuffer.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/cloud/detail/EconomySnapshot.h"

namespace Engine::Cloud
{

std::string_view ToString(CloudState state)
{
    switch (state)
    {
    case CloudState::Uninitialized:
        return "Uninitialized";
    case CloudState::Initializing:
        return "Initializing";
    case CloudState::Initialized:
        return "Initialized";
    }
    // Reached only by a value outside the enum. Without a default label the compiler can warn when
    // a new state is missing above.
    return "Uninitialized";
}

// Appends to what out already holds and ignores the format spec.
void FormatValue(std::string& out, const CloudState& state, std::string_view)
{
    out += ToString(state);
}

World::Task<> Cloud::InitializeAsync(const InitializationOptions& options)
{
    return detail::CloudRuntime::Instance().Initialize(options);
}

CloudState Cloud::State()
{
    return detail::CloudRuntime::Instance().State();
}

std::string Cloud::EnvironmentName()
{
    return detail::CloudRuntime::Instance().Environment();
}

void Cloud::SetDatabasePath(std::string path)
{
    detail::CloudRuntime::Instance().SetDatabasePath(std::move(path));
}

void Cloud::ResetForTests()
{
    detail::CloudRuntime::Instance().Reset();
    detail::AnalyticsBuffer::Instance().Reset();
    detail::EconomySnapshot::Instance().Reset();
    CloudFaults::Reset();
    // Server functions go too, so a test must register them again.
    CloudProject::Clear();
}

} // namespace Engine::Cloud
