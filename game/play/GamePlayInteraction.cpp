#include "game/play/GamePlayInteraction.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardWallet.h"
#include "game/board/QLXGameplayInput.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/state/LevelProgressRuntime.h"
#include "game/state/PlayerStateCache.h"

#include "platform/engine/Find.h"

namespace QLX::Playground
{

using QLX::Runtime::BoardInteractionController;
using QLX::Runtime::QLXGameplayInput;

namespace
{
BoardInteractionController* FirstActiveInteraction()
{
    for (auto* interaction : Engine::World::FindAll<BoardInteractionController>(Engine::World::Inactive::Exclude))
    {
        if (interaction->IsActiveAndEnabled())
            return interaction;
    }
    return nullptr;
}
} // namespace

void GamePlayInteraction::Register()
{
    GamePlayDriver::SceneHooks scene;
    scene.findInteractions = []
    {
        std::vector<Engine::World::Component*> found;
        for (auto* interaction : Engine::World::FindAll<BoardInteractionController>(Engine::World::Inactive::Include))
            found.push_back(interaction);
        return found;
    };
    scene.bindInteraction = [](Engine::World::Component& component, const GamePlaySceneBuilder::BuildResult& built)
    {
        if (auto* interaction = dynamic_cast<BoardInteractionController*>(&component))
            interaction->BindRuntime(built.Controller(), built.Loader(), built.View());
    };
    scene.enableInteractionDebug = [](Engine::World::Component& component)
    {
        if (auto* interaction = dynamic_cast<BoardInteractionController*>(&component))
            interaction->SetDebugDragFlow(true);
    };
    GamePlayDriver::SetSceneHooks(std::move(scene));

    GameplayExitPopupOpener::SetPauseTargetFinders(
        {[]() -> Engine::World::Component* { return FirstActiveInteraction(); },
         []() -> Engine::World::Component*
         {
             QLXGameplayInput* input = QLXGameplayInput::Instance();
             return input != nullptr && input->IsActiveAndEnabled() ? input : nullptr;
         }});

    LevelAnalyticsTracker::SetInteractionHooks(
        {[]() -> Engine::World::Component* { return FirstActiveInteraction(); },
         [](Engine::World::Component& component, std::function<void()> onFailed) -> std::function<void()>
         {
             auto* interaction = dynamic_cast<BoardInteractionController*>(&component);
             if (interaction == nullptr)
                 return [] {};
             Engine::World::Ref<BoardInteractionController> target(interaction);
             const auto subscription = interaction->SwapFailed.Add(
                 [onFailed = std::move(onFailed)](Runtime::BoardController::SwapFailureReason) { onFailed(); });
             return [target, subscription]
             {
                 if (auto* live = target.Get())
                     live->SwapFailed.Remove(subscription);
             };
         }});

    // Coins go through the player's cached wallet and the match's pending deltas.
    Runtime::BoardWallet::SetProvider({
        .isReady = [] { return PlayerStateCache::IsReady(); },
        .refresh = [] { return PlayerStateCache::RefreshAsync({}, false, {}, false); },
        .getCoins = [] { return PlayerStateCache::GetCoins(); },
        .addCoins = [](int32_t delta) { return Runtime::LevelProgressRuntime::AddCoinsAsync(delta); },
    });
}

} // namespace QLX::Playground
