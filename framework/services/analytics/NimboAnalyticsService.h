#pragma once

#include "framework/services/analytics/IAnalyticsService.h"

namespace DIVovoziDozo::Services::Analytics
{

// Analytics over the cloud services. Data collection starts once the cloud services are initialised; events sent
// before that are refused, not queued.
class NimboAnalyticsService : public IAnalyticsService
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.Services.Analytics.Nimbo";
    static constexpr const char* TypeName = "DIVovoziDozo.Services.Analytics.NimboAnalyticsService";

    std::string ProviderName() const override { return "Nimbo.Analytics"; }
    bool IsAvailable() const override { return _isAvailable; }
    bool IsInitialized() const override { return _initialized; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) override;
    bool SendEvent(const std::string& eventName, const AnalyticsParameters* parameters = nullptr) override;

  private:
    bool _initialized = false;
    bool _isAvailable = false;
};

} // namespace DIVovoziDozo::Services::Analytics
