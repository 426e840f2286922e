/*
 * Forwards named events to the cloud analytics backend, guarded by two flags that InitializeAsync
 * sets. SendEvent refuses everything until an InitializeAsync call has found the cloud services
 * initialized and started collection. Standard exceptions from the backend end here as a flag or a
 * false result.
 */
#include "framework/services/analytics/NimboAnalyticsService.h"

#include "platform/cloud/Analytics.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Strings.h"

namespace DIVovoziDozo::Services::Analytics
{

namespace
{

void AddParameter(Engine::Cloud::AnalyticsEvent& event, const std::string& key, const AnalyticsValue& value)
{
    // Each kind reaches Add with its own type, so an int32 of 7 is not widened or turned into
    // text; OtherText is unwrapped to its string, and null adds nothing.
    std::visit(
        [&](const auto& v)
        {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, AnalyticsValue::OtherText>)
                event.Add(key, v.text);
            else if constexpr (!std::is_same_v<V, std::monostate>)
                event.Add(key, v);
        },
        value.Value());
}

} // namespace

Engine::World::Task<> NimboAnalyticsService::InitializeAsync(Engine::World::CancellationToken)
{
    if (_initialized)
        return Engine::World::Task<>::CompletedTask();
    if (Engine::Cloud::Cloud::State() != Engine::Cloud::CloudState::Initialized)
    {
        // _initialized stays false here, so a later call tries again once the cloud services are
        // up.
        _isAvailable = false;
        return Engine::World::Task<>::CompletedTask();
    }
    try
    {
        Engine::Cloud::Analytics::StartCollection();
        _initialized = true;
        _isAvailable = true;
    }
    catch (const std::exception&)
    {
        _isAvailable = false;
    }
    return Engine::World::Task<>::CompletedTask();
}

bool NimboAnalyticsService::SendEvent(const std::string& eventName, const AnalyticsParameters* parameters)
{
    if (!_initialized || !_isAvailable || Engine::Core::Strings::IsNullOrWhiteSpace(eventName))
        return false;
    try
    {
        if (parameters == nullptr || parameters->empty())
        {
            Engine::Cloud::Analytics::Record(eventName);
            return true;
        }
        Engine::Cloud::AnalyticsEvent event(eventName);
        for (const auto& [key, value] : *parameters)
        {
            // Skips only this parameter; the event is still recorded, even if no parameter is
            // left.
            if (value.IsNull() || Engine::Core::Strings::IsNullOrWhiteSpace(key))
                continue;
            AddParameter(event, key, value);
        }
        Engine::Cloud::Analytics::Record(event);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace DIVovoziDozo::Services::Analytics
