#pragma once

#include "platform/cloud/AnalyticsEvent.h"

#include <string>
#include <vector>

namespace Engine::Cloud
{

// An event as the service stored it.
struct RecordedAnalyticsEvent
{
    std::string playerId;
    std::string name;
    IO::JsonValue parameters;
};

// Analytics of the embedded cloud. Events recorded before StartCollection (or after StopCollection) are dropped;
// recorded events are buffered and written to the service's table by Flush (and before every read of it).
class Analytics
{
  public:
    // Needs an initialized cloud (else CloudNotInitializedError).
    static void StartCollection();
    static void StopCollection();
    static bool IsCollecting();

    static void Record(const std::string& name);
    static void Record(const AnalyticsEvent& event);
    static void Flush();

    // Every event the service stored for the current environment, in recording order (for tests and tools).
    static std::vector<RecordedAnalyticsEvent> RecordedEvents();
};

} // namespace Engine::Cloud
