#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextLabel.h"

#include <string>

namespace QLX::Playground
{

class RewardedGateButton;

// A developer scene for trying the ads on screen without playing a level: an "after the level" interstitial, a
// rewarded continue through its gate, and the banner slot. Run it with --scene AdsCheck. Started on its own it
// brings up the ads service the boot would have registered, with the desktop stand-in's units.
class AdsCheckScene
{
  public:
    static constexpr const char* SceneName = "AdsCheck";
    static void Register();
};

// The scene's controller: starts the interstitial, reports what the rewarded gate decided.
class AdsCheckController : public Engine::World::Component
{
  public:
    void ShowInterstitial();
    Engine::UI::TextLabel* Status() const { return status.Get(); }

    Engine::World::Ref<Engine::UI::TextLabel> status;
    Engine::World::Ref<RewardedGateButton> gate;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::World::Task<> EnsureAdsServiceAsync();
    Engine::World::Task<> ShowInterstitialAsync();
    void SetStatus(const std::string& text);
    void OnAuthorized();
    void OnDenied();
    void OnStarted();

    int _continues = 0;
};

} // namespace QLX::Playground
