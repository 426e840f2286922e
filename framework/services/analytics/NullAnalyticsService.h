/*
 * Stands in as the analytics service when no other one could be created.
 */
#pragma once

#include "framework/services/analytics/IAnalyticsService.h"

namespace DIVovoziDozo::Services::Analytics
{

// Records nothing and never fails.
class NullAnalyticsService : public IAnalyticsService
{
  public:
    std::string ProviderName() const override { return "None"; }
    bool IsAvailable() const override { return false; }
    // Nothing needs starting, so this is true from construction, while IsAvailable stays false.
    bool IsInitialized() const override { return true; }
    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token) override;
    bool SendEvent(const std::string&, const AnalyticsParameters* = nullptr) override { return false; }
};

} // namespace DIVovoziDozo::Services::Analytics
