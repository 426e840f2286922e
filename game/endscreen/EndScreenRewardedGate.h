#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"

namespace QLX::Playground
{

// What the end screen asks of a rewarded gate on one of its buttons: whether it is set up to show an ad, a request
// to show one, and the three moments of a show (started, reward authorised, finished whatever the outcome). The
// ads module's gate button is offered to the end screen through this.
class EndScreenRewardedGate : public Engine::World::Component
{
  public:
    ~EndScreenRewardedGate() override = default;

    // Lets the gate find its rewarded-ad button; true when it can show afterwards.
    virtual bool ResolveRewardedButton() = 0;
    virtual bool IsConfigured() const = 0;
    // False when the gate has no rewarded-ad button to ask.
    virtual bool HasRewardedAdButton() const = 0;
    virtual void RequestShow() = 0;

    Engine::Core::Event<> ShowStarted;
    Engine::Core::Event<> Authorized;
    Engine::Core::Event<> ShowFinished;
};

} // namespace QLX::Playground
