/*
 * Holds separate helpers for start-up: one turns a captured exception into text, one refills empty
 * settings singletons from loaded assets, and two components decide which bootstrap objects
 * outlive a scene change. Both components do their work once, in OnCreate, using references that
 * were set beforehand or else found on their own object. The keeper makes its host's object
 * persistent without looking for others, while the guard first searches for a rival host and gives
 * way to it.
 */
#include "game/boot/BootSupport.h"

#include "framework/boot/CoreBootstrap.h"
#include "framework/sceneflow/SceneFlowBootstrap.h"
#include "game/shared/BootTraceDiagnostics.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/audio/MiddlewareSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/RichTextSettings.h"
#include "platform/ui/TextStyleSheet.h"

#include <exception>

namespace QLX::Playground
{

std::string BootFailureMessage(const std::exception_ptr& error, const std::string& whenUnknown)
{
    // A captured exception can only be examined by throwing it again, so the handlers sort it by
    // type. A null pointer must not be rethrown, hence the check.
    try
    {
        if (error)
            std::rethrow_exception(error);
    }
    catch (const Engine::Core::Error& e)
    {
        return e.BaseError().Message();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
    }
    // Reached with a null pointer, or when the thrown value is neither kind of exception, such as
    // a plain int.
    return whenUnknown;
}

using Engine::Core::Log;
using Engine::UI::RichTextSettings;
using Engine::UI::TextStyleSheet;

// Both results are ignored on purpose: each step logs its own problems, and a failure with the
// text settings must not keep the audio settings from being restored.
void RuntimeStartupAssetPreloader::Warmup()
{
    TryRestoreLettraSettings();
    TryRestoreFmodSettings();
}

bool RuntimeStartupAssetPreloader::TryRestoreLettraSettings()
{
    try
    {
        RichTextSettings* settings = RichTextSettings::Instance();
        // Both parts are needed to stop here. Settings that lack a default style sheet go on to
        // the repair below.
        if (settings != nullptr && RichTextSettings::DefaultStyleSheet() != nullptr)
            return true;
        const auto loaded = Engine::Assets::FindAllLoaded<RichTextSettings>();
        if (loaded.empty())
        {
            Log::Warning("[BOOT_LETTRA] No preloaded Lettra settings were found.");
            return false;
        }
        RichTextSettings* found = loaded.front().Get();
        // The first loaded asset becomes the instance, even if one was already set and only its
        // style sheet was missing. The sheet is then asked for again and filled in only if it is
        // still absent.
        RichTextSettings::SetInstance(found);
        if (RichTextSettings::DefaultStyleSheet() == nullptr)
        {
            // The sheet named by the settings comes first; any other loaded sheet is just a
            // stand-by for when they name none.
            TextStyleSheet* sheet = found->defaultStyleSheet.Get();
            if (sheet == nullptr)
            {
                const auto sheets = Engine::Assets::FindAllLoaded<TextStyleSheet>();
                if (!sheets.empty())
                    sheet = sheets.front().Get();
            }
            if (sheet != nullptr)
                RichTextSettings::SetDefaultStyleSheet(sheet);
        }
        if (RichTextSettings::Instance() != nullptr && RichTextSettings::DefaultStyleSheet() != nullptr)
        {
            Log::Warning("[BOOT_LETTRA] Restored Lettra settings from preloaded assets.");
            return true;
        }
        // Settings were found but no style sheet was. The instance set above stays in place, and
        // the next call tries again for the sheet.
        return false;
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_LETTRA] Runtime restore failed: ") + e.what());
        return false;
    }
}

bool RuntimeStartupAssetPreloader::TryRestoreFmodSettings()
{
    using Engine::Audio::MiddlewareSettings;
    try
    {
        if (MiddlewareSettings::Instance() != nullptr)
            return true;
        const auto loaded = Engine::Assets::FindAllLoaded<MiddlewareSettings>();
        if (loaded.empty())
        {
            Log::Warning("[BOOT_FMOD] No preloaded FMOD settings were found.");
            return false;
        }
        MiddlewareSettings::SetInstance(loaded.front().Get());
        Log::Warning("[BOOT_FMOD] Restored FMOD settings from preloaded assets.");
        return true;
    }
    catch (const std::exception& e)
    {
        Log::Warning(std::string("[BOOT_FMOD] Runtime restore failed: ") + e.what());
        return false;
    }
}

SceneFlowBootstrapKeeper::SceneFlowBootstrapKeeper() = default;
SceneFlowBootstrapKeeper::~SceneFlowBootstrapKeeper() = default;

const Engine::Core::FieldList& SceneFlowBootstrapKeeper::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SceneFlowBootstrapKeeper>().Add(
        "sceneFlowBootstrap", &SceneFlowBootstrapKeeper::sceneFlowBootstrap);
    return list;
}

void SceneFlowBootstrapKeeper::OnCreate()
{
    if (sceneFlowBootstrap.Get() == nullptr)
        sceneFlowBootstrap = GetComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
    DIVovoziDozo::SceneFlow::SceneFlowBootstrap* host = sceneFlowBootstrap.Get();
    if (host == nullptr)
    {
        Log::Warning("[SceneFlowKeeperDBG] SceneFlowBootstrap reference missing.", this);
        Runtime::BootTraceDiagnostics::Warn(TraceSource, "AWAKE_FAILED", "SceneFlowBootstrap reference missing.", this);
        return;
    }
    // Marks the host's object, not the keeper's own. When the reference points to another object,
    // the keeper itself gets no protection from a scene change here.
    Engine::World::Scenes::MarkPersistent(host->Object());
    Runtime::BootTraceDiagnostics::Mark(TraceSource, "AWAKE_DONE", "bootstrapObject=" + host->Object().Name(), this);
}

DevBootstrapGuard::DevBootstrapGuard() = default;
DevBootstrapGuard::~DevBootstrapGuard() = default;

const Engine::Core::FieldList& DevBootstrapGuard::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<DevBootstrapGuard>()
                                                    .Add("sceneFlowBootstrap", &DevBootstrapGuard::sceneFlowBootstrap)
                                                    .Add("coreBootstrap", &DevBootstrapGuard::coreBootstrap);
    return list;
}

void DevBootstrapGuard::OnCreate()
{
    if (sceneFlowBootstrap.Get() == nullptr)
        sceneFlowBootstrap = GetComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
    if (coreBootstrap.Get() == nullptr)
        coreBootstrap = GetComponent<DIVovoziDozo::CoreBootstrap>();
    // May still be null when this object has no host. Any host found then counts as another one,
    // and this object is removed.
    const DIVovoziDozo::SceneFlow::SceneFlowBootstrap* own = sceneFlowBootstrap.Get();
    // Inactive objects are searched too, so a host that is switched off also counts. The search
    // can return this object's own host as well, which is why each result is compared with it.
    for (const auto* host :
         Engine::World::FindAll<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>(Engine::World::Inactive::Include))
    {
        if (host != own)
        {
            // The real host came from the Boot scene: a second flow and core boot would fight it for the services.
            Engine::World::Destroy(Object());
            // Leaves before the persistent mark below, so an object about to be destroyed is not
            // also carried over to the next scene.
            return;
        }
    }
    Engine::World::Scenes::MarkPersistent(Object());
}

void GpgAuthAnchor::TouchGooglePlayGamesAuth()
{
    // Nothing to do on purpose: the hook's registration is what matters. It keeps the Play Games sign-in part of
    // every build that registers the boot, where otherwise only type names at run time reach it.
}

} // namespace QLX::Playground
