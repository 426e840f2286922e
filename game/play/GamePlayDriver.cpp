/*
 * Starts a level in a fixed order in RunStart, and the later steps lean on the earlier ones. The
 * scene build comes first because its result feeds the interaction hooks, the debug switches and
 * the HUD binding. The level config is then taken once, pushed to the runtime loader and read for
 * its tutorial triggers. A failed build or a missing config ends the start early, while a missing
 * interaction or HUD is only logged. The hooks sit in one static store shared by all drivers, so
 * they must be registered before the scene starts.
 */
#include "game/play/GamePlayDriver.h"

#include "game/board/BoardController.h"
#include "game/board/BoardView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "game/play/BoostersConfig.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/PlayDiagnostics.h"
#include "game/play/ScoringService.h"
#include "game/play/TutorialTriggerDispatcher.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>

namespace QLX::Playground
{

using namespace QLX::Runtime;

namespace
{
// The function-local static is constructed on first use, so a registration made during static
// initialisation still finds a live object. It lasts for the rest of the process, so one
// registration serves later scene loads too.
GamePlayDriver::SceneHooks& HookStore()
{
    static GamePlayDriver::SceneHooks hooks;
    return hooks;
}

std::string RuleKey(RuleId rule)
{
    std::string key = RuleIdName(rule);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold. A rule name spelled "AbC" becomes "abc".
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}
} // namespace

void GamePlayDriver::SetSceneHooks(SceneHooks hooks)
{
    // Replaces the whole set rather than merging, so a hook left empty in the new set is empty
    // from then on.
    HookStore() = std::move(hooks);
}

const GamePlayDriver::SceneHooks& GamePlayDriver::Hooks()
{
    return HookStore();
}

GamePlayDriver::GamePlayDriver() = default;
GamePlayDriver::~GamePlayDriver() = default;

const Engine::Core::FieldList& GamePlayDriver::Fields()
{
    using D = GamePlayDriver;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<D>()
                                                    .Add("sceneBuilder", &D::sceneBuilder)
                                                    .Add("uiBinder", &D::uiBinder)
                                                    .Add("injectFallbackLevel", &D::injectFallbackLevel)
                                                    .Add("fallbackProfile", &D::fallbackProfile)
                                                    .Add("fallbackSeed", &D::fallbackSeed)
                                                    .Add("autoEnableDebugFlow", &D::autoEnableDebugFlow);
    return list;
}

void GamePlayDriver::OnCreate()
{
    // References that are already assigned win, and only an empty one is looked up on the driver's
    // own object. Either may still be null afterwards, which RunStart allows for.
    if (!sceneBuilder)
        sceneBuilder = GetComponent<GamePlaySceneBuilder>();
    if (!uiBinder)
        uiBinder = GetComponent<GamePlayUIBinder>();
}

void GamePlayDriver::OnStart()
{
    RunStart();
}

void GamePlayDriver::RunStart()
{
    using Engine::Core::Log;
    // An existing service is reused, and a new object is made to carry one only when there is
    // none.
    if (ScoringService::Instance() == nullptr)
        Engine::World::SceneObject::Create("ScoringService").AddComponent<ScoringService>();

    GamePlaySceneBuilder* builder = sceneBuilder.Get();
    std::optional<GamePlaySceneBuilder::BuildResult> built;
    // A missing builder and a failed build both leave the optional empty, so the single check
    // below covers both. Everything after that check may dereference the result.
    if (builder != nullptr)
        built = builder->Build();
    if (!built)
    {
        Log::Error("[GamePlayDriver] Costruzione scena fallita, interrompo.", this);
        return;
    }

    const SceneHooks& hooks = Hooks();
    std::vector<Engine::World::Component*> interactions;
    if (hooks.findInteractions)
        interactions = hooks.findInteractions();
    // There is no return here: without an interaction the level still loads and the HUD still
    // runs, but the board takes no input.
    if (interactions.empty())
    {
        Log::Error("[GamePlayDriver] Nessun BoardInteractionController in scena; input disabilitato.", this);
    }
    else if (hooks.bindInteraction)
    {
        for (auto* interaction : interactions)
            hooks.bindInteraction(*interaction, *built);
    }

    if (autoEnableDebugFlow)
    {
        // Relies on a successful build holding both a controller and a view, as neither pointer is
        // tested here.
        built->Controller()->SetDebugBoardFlow(true);
        built->View()->SetDebugSwapFlow(true);
        if (hooks.enableInteractionDebug)
        {
            for (auto* interaction : interactions)
                hooks.enableInteractionDebug(*interaction);
        }
        if (hooks.enableEndScreenDebug)
            hooks.enableEndScreenDebug();
    }

    // Must be called once per start, because resolving consumes what was parked and a second call
    // could give another level or none. The trace comes before the null check so that a failed
    // resolve is recorded too, as "<null>".
    auto config = ResolveLevelConfig();
    TraceNextLevel("Resolved config " + Describe(config.get()) +
                   " pendingLevel=" + std::to_string(LevelProgressRuntime::PendingLevelId()));
    if (!config)
    {
        Log::Error("[GamePlayDriver] Nessuna config di livello disponibile, impossibile avviare.", this);
        return;
    }

    HUDTimer* timer = nullptr;
    // The timer stays null both without a binder and when Bind gives none, and neither stops the
    // level. Binding comes before the push below, so the HUD is already connected when the level
    // arrives.
    if (auto* binder = uiBinder.Get())
        timer = binder->Bind(built->Loader(), built->Controller());
    if (timer == nullptr)
        Log::Warning("[GamePlayDriver] HUD non configurato; proseguo comunque con il livello.", this);

    TraceEndScreen("Pushing config " + Describe(config.get()) + " loader=" + Describe(built->Loader()) +
                   " controller=" + Describe(built->Controller()) + " timer=" + Describe(timer) + " " +
                   DescribeTimer(timer));
    // The triggers are raised only after this push, so their listeners run once the level has been
    // handed over.
    LevelRuntimeLoader::PushPreview(config);

    for (const auto& trigger :
         TutorialTriggersFor(*config, LevelProgressRuntime::PendingLevelId(), BoostersConfig::ActiveConfig()))
    {
        TraceTutorial("Raise " + trigger);
        TutorialTriggerDispatcher::Raise(trigger);
    }
}

// Tries three sources in order: a parked finished config, a parked profile with its seed, then the
// driver's own fallback. The first source found decides the result, even when generating from it
// fails.
std::shared_ptr<const LevelRuntimeConfig> GamePlayDriver::ResolveLevelConfig() const
{
    using Engine::Core::Log;
    std::shared_ptr<LevelRuntimeConfig> parked;
    // Returning here leaves a parked profile unconsumed, so it stays in the store for a later
    // call.
    if (RuntimeLevelConfigStore::TryConsumeRuntime(parked))
        return parked;
    std::shared_ptr<LevelGenProfile> profile;
    int32_t seed = 0;
    if (RuntimeLevelConfigStore::TryConsume(profile, seed))
    {
        try
        {
            // The generator reports failure by throwing. The handler turns that into null, which
            // makes RunStart stop, and the fallback profile is not tried in its place.
            return LevelGenerator::Generate(seed, profile.get());
        }
        catch (const std::exception& error)
        {
            Log::Error(std::string("[GamePlayDriver] Errore generando il livello da profilo: ") + error.what(), this);
            return nullptr;
        }
    }
    if (injectFallbackLevel && fallbackProfile.Get() != nullptr)
    {
        try
        {
            return LevelGenerator::Generate(fallbackSeed, fallbackProfile.Get());
        }
        catch (const std::exception& error)
        {
            Log::Error(std::string("[GamePlayDriver] Errore generando fallback: ") + error.what(), this);
            return nullptr;
        }
    }
    return nullptr;
}

// For pending level 3 with no locked book, two bands, a primary rule named "A", no secondary rule
// and no booster unlocking at 3, the list is "gameplay.level.started", "gameplay.level.3",
// "gameplay.rule.primary.a" and "gameplay.rule.a".
std::vector<std::string> GamePlayDriver::TutorialTriggersFor(const LevelRuntimeConfig& config, int32_t pendingLevelId,
                                                             const BoostersConfig* boosters)
{
    std::vector<std::string> triggers;
    triggers.emplace_back("gameplay.level.started");
    const auto& locked = config.LockedBooks();
    // One trigger is added however many books are locked.
    if (std::find(locked.begin(), locked.end(), true) != locked.end())
        triggers.emplace_back("gameplay.locked_book.present");
    // Ids below 1 get neither a level trigger nor a booster introduction.
    if (pendingLevelId >= 1)
    {
        triggers.push_back("gameplay.level." + std::to_string(pendingLevelId));
        // The three booster checks are independent, so boosters that share an unlock level are all
        // introduced, in this order.
        if (pendingLevelId == BoostersConfig::ResolveTimeExtendUnlockLevel(boosters))
            triggers.emplace_back("gameplay.booster.time_extend.intro");
        if (pendingLevelId == BoostersConfig::ResolveTimeStopUnlockLevel(boosters))
            triggers.emplace_back("gameplay.booster.time_stop.intro");
        if (pendingLevelId == BoostersConfig::ResolveAutoShelfUnlockLevel(boosters))
            triggers.emplace_back("gameplay.booster.auto_shelf.intro");
    }
    if (config.LogicalBandsPerShelf() >= 3)
        triggers.emplace_back(GroupsAboveTwoFirstPresentTrigger);
    // Built outside the check below because the combo trigger needs the primary key as well.
    const std::string primary = RuleKey(config.PrimaryRule());
    if (config.PrimaryRule() != RuleId::None)
    {
        triggers.push_back("gameplay.rule.primary." + primary);
        triggers.push_back("gameplay.rule." + primary);
    }
    // The combo key puts the primary rule first: primary "A" with secondary "B" gives "a_b", while
    // swapping the two gives "b_a".
    if (config.SecondaryRule() != RuleId::None)
    {
        const std::string secondary = RuleKey(config.SecondaryRule());
        triggers.emplace_back(SecondaryRuleFirstPresentTrigger);
        triggers.push_back("gameplay.rule.secondary." + secondary);
        triggers.push_back("gameplay.rule." + secondary);
        triggers.push_back("gameplay.rule.combo." + primary + "_" + secondary);
    }
    return triggers;
}

std::string GamePlayDriver::Describe(const Engine::World::Component* component)
{
    return PlayDiagnostics::Describe(component);
}

std::string GamePlayDriver::DescribeTimer(const HUDTimer* timer)
{
    return PlayDiagnostics::DescribeTimer(timer);
}

void GamePlayDriver::TraceEndScreen(const std::string& message)
{
    PlayDiagnostics::Trace(EndScreenTracePrefix, message);
}

void GamePlayDriver::TraceTutorial(const std::string& message)
{
    PlayDiagnostics::Trace(TutorialTracePrefix, message);
}

void GamePlayDriver::TraceNextLevel(const std::string& message)
{
    PlayDiagnostics::Trace(NextLevelTracePrefix, message);
}

std::string GamePlayDriver::Describe(const LevelRuntimeConfig* config)
{
    if (config == nullptr)
        return "<null>";
    std::ostringstream out;
    out << "seed=" << config->Seed() << " library='" << config->LibraryId()
        << "' rules=" << RuleIdName(config->PrimaryRule()) << "/" << RuleIdName(config->SecondaryRule())
        << " time=" << config->TimeSeconds() << " shelves=" << config->Dimensions().Shelves()
        << " rows=" << config->Dimensions().RowsPerShelf() << " bands=" << config->LogicalBandsPerShelf();
    return out.str();
}

} // namespace QLX::Playground
