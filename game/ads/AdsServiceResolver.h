#pragma once

#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <memory>

namespace DIVovoziDozo::Services::Ads
{
class IAdsService;
}

namespace QLX::Playground
{

// Waits for the ads service to be registered: polls every 250 ms until it is, until the time-out (never under
// 1 s, on the monotonic clock) has passed, or until the token is found cancelled before a poll (each of the last
// two gives none). A cancellation during a wait ends the task cancelled.
Engine::World::Task<std::shared_ptr<DIVovoziDozo::Services::Ads::IAdsService>>
ResolveAdsServiceAsync(float timeoutSeconds, Engine::World::CancellationToken token);

} // namespace QLX::Playground
