#pragma once

#include "framework/core/IService.h"
#include "framework/services/analytics/AnalyticsValue.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>

namespace DIVovoziDozo::Services::Analytics
{

// Named events with typed parameters.
class IAnalyticsService : public IService
{
  public:
    virtual std::string ProviderName() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) = 0;
    // True when the event was handed to the backend; parameters may be null.
    virtual bool SendEvent(const std::string& eventName, const AnalyticsParameters* parameters = nullptr) = 0;
};

} // namespace DIVovoziDozo::Services::Analytics
