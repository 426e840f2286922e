/*
 * Holds the one list of modules that start-up installs and tests reset. Install runs the installs
 * in a fixed order and then ties the Android quit handler to App::Quit. ResetForTests walks the
 * resets through Guarded, and after them the extra hooks kept in a process-wide vector that
 * AddResetHook fills.
 */
#include "platform/app/Modules.h"

#include "platform/ads/AdsStandIn.h"
#include "platform/android/Android.h"
#include "platform/android/FakeJavaWorld.h"
#include "platform/anim/AnimModule.h"
#include "platform/app/App.h"
#include "platform/assets/AssetsModule.h"
#include "platform/audio/AudioSystem.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Log.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/input/InputModule.h"
#include "platform/input/InputSystem.h"
#include "platform/io/WebRequest.h"
#include "platform/l10n/Localization.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/RenderModule.h"
#include "platform/tween/TweenModule.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiSystem.h"

#include <utility>
#include <vector>

namespace Engine::App
{
namespace
{
// The vector is created on first use and never deleted, so a hook can be added from another file's
// static initialiser and no destructor runs at exit.
std::vector<std::pair<std::string, std::function<void()>>>& Hooks()
{
    static auto* hooks = new std::vector<std::pair<std::string, std::function<void()>>>();
    return *hooks;
}

// Logs a std::exception and returns, so one failing reset does not keep the later ones from
// running.
template <class F> void Guarded(const char* what, F&& reset)
{
    try
    {
        reset();
    }
    catch (const std::exception& e)
    {
        Core::Log::Error(std::string("[TestHost] reset of ") + what + " failed: " + e.what());
    }
}
} // namespace

void Modules::Install(Audio::AudioOutputKind audioOutput)
{
    Assets::AssetsModule::Install();
    Input::InputModule::Install();
    Tween::TweenModule::Install();
    UI::UiSystem::Install();
    Render::RenderModule::Install();
    Physics::PhysicsModule::Install();
    Anim::AnimModule::Install();
    // A second Install leaves a running audio system as it is, so its audioOutput argument then
    // has no effect.
    if (!Audio::AudioSystem::IsInstalled())
        Audio::AudioSystem::Install(audioOutput);
    // The activity stand-in's finish and exit end the app as the real activity would.
    Android::Android::SetQuitHandler([] { App::Quit(); });
}

void Modules::ResetForTests()
{
    Guarded("preferences", [] { Prefs::Preferences::ResetForTests(); });
    Guarded("assets", [] { Assets::AssetsModule::ResetForTests(); });
    Guarded("web requests", [] { IO::WebRequest::SetTransport(nullptr); });
    Guarded("cloud", [] { Cloud::Cloud::ResetForTests(); });
    Guarded("audio", [] { Audio::AudioSystem::ResetForTests(); });
    Guarded("purchasing", [] { Iap::PurchasingStandIn::ResetForTests(); });
    Guarded("ads", [] { Ads::AdsStandIn::ResetForTests(); });
    Guarded("play games", [] { PlayGames::PlayGamesStandIn::ResetForTests(); });
    Guarded("android", [] { Android::FakeJavaWorld::Uninstall(); });
    Guarded("input", [] { Input::InputSystem::ResetForTests(); });
    Guarded("tweens", [] { Tween::Tweens::KillAll(); });
    Guarded("localization", [] { L10n::Localization::ResetForTests(); });
    Guarded("render", [] { Render::RenderModule::ResetForTests(); });
    Guarded("app", [] { App::ResetForTests(); });
    // Loops over a copy, so a hook may itself call AddResetHook without invalidating the loop; a
    // hook added that way first runs at the next reset.
    for (const auto& [name, hook] : std::vector(Hooks()))
        Guarded(name.c_str(), hook);
}

void Modules::AddResetHook(std::string name, std::function<void()> hook)
{
    for (auto& entry : Hooks())
    {
        // A replaced hook keeps its old place in the running order.
        if (entry.first == name)
        {
            entry.second = std::move(hook);
            return;
        }
    }
    Hooks().emplace_back(std::move(name), std::move(hook));
}

} // namespace Engine::App
