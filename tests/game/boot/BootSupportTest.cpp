/*
 * Checks the helpers around the boot: filling the rich-text and audio settings singletons, keeping
 * the scene-flow host alive across scene loads, and passing through the interlude scene to a
 * parked target. The settings tests empty the singletons, load chosen assets by hand and compare
 * the result with the log. The host tests load a plain scene and look at which objects are left.
 * Much of the state is static, so the tests clear what they depend on before they start.
 */
#include "GameBootWorld.h"

#include "game/boot/BootSupport.h"
#include "game/boot/IntermezzoAutoAdvance.h"
#include "game/shared/SceneFlowInterludeRequester.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/audio/MiddlewareSettings.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/StartupHooks.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RichTextSettings.h"
#include "platform/ui/TextStyleSheet.h"

#include <filesystem>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Audio::MiddlewareSettings;
using Engine::UI::RichTextSettings;
using Engine::UI::TextStyleSheet;

// Resources without the shipped settings files (a build that lost them), and both settings singletons emptied;
// the shipped resources and empty singletons again on the way out.
class WithoutShippedSettings
{
  public:
    // The order matters: cached assets are dropped before the root moves to the empty folder, and
    // the singletons are cleared last, so neither can still answer with a shipped asset.
    WithoutShippedSettings()
    {
        // A writable array, because mkdtemp replaces the six X characters in place to make a
        // unique folder name.
        char pattern[] = "/tmp/qlx_boot_resources_XXXXXX";
        folder = mkdtemp(pattern);
        // Every asset loaded so far goes too: loads are cached by path.
        Engine::Assets::Resources::ResetForTests();
        Engine::Assets::Resources::SetRoot(folder);
        RichTextSettings::SetInstance(nullptr);
        MiddlewareSettings::SetInstance(nullptr);
    }
    ~WithoutShippedSettings()
    {
        // The singletons are emptied before the resources are reset, so they do not go on pointing
        // at assets the test created.
        RichTextSettings::SetInstance(nullptr);
        MiddlewareSettings::SetInstance(nullptr);
        Engine::Assets::Resources::ResetForTests();
        std::filesystem::remove_all(folder);
    }
    // Two copies would both delete the folder and reset the shared resources, the first while the
    // other still needed them.
    WithoutShippedSettings(const WithoutShippedSettings&) = delete;
    WithoutShippedSettings& operator=(const WithoutShippedSettings&) = delete;

    std::string folder;
};

// A sheet created this way counts as loaded from then on, which is all the restore needs to find
// it; nothing has to be handed over.
TextStyleSheet* MakeSheet(const std::string& name)
{
    auto sheet = Engine::Assets::Asset::Create<TextStyleSheet>();
    sheet->SetName(name);
    // A style the built-in sheet does not have, so a label shows which sheet it used.
    sheet->Add({"Loud", "<size=200%>", "</size>"});
    return sheet.Get();
}

// Both singletons are emptied by hand, so the restores have to fetch the shipped assets again. The
// log must stay free of both boot prefixes, because a normal start has nothing to report.
TEST(RuntimeStartupAssetPreloader, TheShippedSettingsAreInPlaceWithoutAWord)
{
    BootTestWorld world;
    // The engine runs the warm-up before the first scene, and the Play Games anchor at registration.
    EXPECT_TRUE(Engine::World::StartupHooks::IsRegistered("QLX.Playground.Boot.RuntimeStartupAssetPreloader"));
    EXPECT_TRUE(Engine::World::StartupHooks::IsRegistered("QLX.Playground.Boot.GpgAuthAnchor"));
    RichTextSettings::SetInstance(nullptr);
    MiddlewareSettings::SetInstance(nullptr);
    Log::ScopedCapture log;
    RuntimeStartupAssetPreloader::Warmup();
    EXPECT_TRUE(RuntimeStartupAssetPreloader::TryRestoreLettraSettings());
    EXPECT_TRUE(RuntimeStartupAssetPreloader::TryRestoreFmodSettings());
    ASSERT_NE(RichTextSettings::Instance(), nullptr);
    ASSERT_NE(RichTextSettings::DefaultStyleSheet(), nullptr);
    EXPECT_EQ(RichTextSettings::DefaultStyleSheet()->Name(), "Default Style Sheet");
    EXPECT_NE(MiddlewareSettings::Current(), nullptr);
    EXPECT_TRUE(LinesWith(log, "[BOOT_").empty());
}

// The return value tells whether a default sheet is in place, not whether settings were found.
// With settings but no sheet the singleton is still filled, yet the restore returns false and does
// not claim success in the log.
TEST(RuntimeStartupAssetPreloader, AnEmptyRichTextSingletonIsFilledFromALoadedSettingsAsset)
{
    struct Row
    {
        const char* name;
        bool settingsLoaded;
        bool settingsHaveSheet;
        // A sheet that no settings asset refers to; it may only be used when the settings bring
        // none of their own.
        bool otherSheetLoaded;
        bool restored;
        // The sheet that becomes the default: the settings' own ("own") or the other loaded one ("other").
        const char* sheet;
        // Null means that no "Restored" line may appear; other lines are not checked.
        const char* warning;
    };
    const std::vector<Row> rows = {
        {"nothing loaded", false, false, false, false, nullptr,
         "[BOOT_LETTRA] No preloaded Lettra settings were found."},
        {"settings with their sheet", true, true, true, true, "own",
         "[BOOT_LETTRA] Restored Lettra settings from preloaded assets."},
        {"settings without a sheet take the first loaded sheet", true, false, true, true, "other",
         "[BOOT_LETTRA] Restored Lettra settings from preloaded assets."},
        {"settings and no sheet anywhere", true, false, false, false, nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        WithoutShippedSettings bare;
        // The unrelated sheet is created before the settings' own, so in the second row taking
        // simply the first loaded sheet would give the wrong one.
        TextStyleSheet* other = row.otherSheetLoaded ? MakeSheet("Other") : nullptr;
        TextStyleSheet* own = nullptr;
        RichTextSettings* settings = nullptr;
        if (row.settingsLoaded)
        {
            settings = Engine::Assets::Asset::Create<RichTextSettings>().Get();
            if (row.settingsHaveSheet)
            {
                own = MakeSheet("Own");
                settings->defaultStyleSheet = own;
            }
        }
        Log::ScopedCapture log;
        EXPECT_EQ(RuntimeStartupAssetPreloader::TryRestoreLettraSettings(), row.restored);
        // With nothing loaded both sides are null; otherwise the singleton must be the very asset
        // created above, not a new one.
        EXPECT_EQ(RichTextSettings::Instance(), settings);
        // The text is compared as a string, since comparing two char pointers would compare
        // addresses.
        TextStyleSheet* expected = row.sheet == nullptr ? nullptr : std::string(row.sheet) == "own" ? own : other;
        EXPECT_EQ(RichTextSettings::DefaultStyleSheet(), expected);
        if (row.warning != nullptr)
            EXPECT_EQ(LinesWith(log, row.warning).size(), 1u);
        else
            EXPECT_TRUE(LinesWith(log, "[BOOT_LETTRA] Restored").empty());
        if (row.restored)
        {
            // Once in place, a second restore says nothing more.
            Log::ScopedCapture again;
            // A capture of its own, so the line logged by the first restore is not counted against
            // the second.
            EXPECT_TRUE(RuntimeStartupAssetPreloader::TryRestoreLettraSettings());
            EXPECT_TRUE(LinesWith(again, "[BOOT_LETTRA]").empty());
        }
    }
}

// The label's text is set once and not touched again. Its character count has to change only
// because the default sheet did, from the tags shown as text down to the single "A".
TEST(RuntimeStartupAssetPreloader, LabelsWithoutASheetOfTheirOwnUseTheRestoredDefault)
{
    BootTestWorld world;
    WithoutShippedSettings bare;
    auto& object = Engine::World::SceneObject::Create("Label");
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetFontSize(20.0f);
    label->SetText("<style=Loud>A</style>");
    // Measured before any settings asset exists, so the label can only be using the built-in
    // sheet.
    const int before = label->CharacterCount();
    auto* settings = Engine::Assets::Asset::Create<RichTextSettings>().Get();
    settings->defaultStyleSheet = MakeSheet("Own");
    ASSERT_TRUE(RuntimeStartupAssetPreloader::TryRestoreLettraSettings());
    // The built-in sheet has no "Loud" style, so its tags were text; the restored sheet makes them markup.
    EXPECT_GT(before, 1) << "the built-in sheet shows the unknown style's tags as text";
    EXPECT_EQ(label->CharacterCount(), 1);
}

// Audio settings need no second asset, so the outcome depends only on whether one is loaded, and
// either way exactly one line is logged.
TEST(RuntimeStartupAssetPreloader, AnEmptyAudioSingletonIsFilledFromALoadedSettingsAsset)
{
    for (const bool loaded : {false, true})
    {
        SCOPED_TRACE(loaded ? "settings loaded" : "nothing loaded");
        BootTestWorld world;
        WithoutShippedSettings bare;
        MiddlewareSettings* settings = loaded ? Engine::Assets::Asset::Create<MiddlewareSettings>().Get() : nullptr;
        Log::ScopedCapture log;
        EXPECT_EQ(RuntimeStartupAssetPreloader::TryRestoreFmodSettings(), loaded);
        EXPECT_EQ(MiddlewareSettings::Current(), settings);
        EXPECT_EQ(LinesWith(log, loaded ? "[BOOT_FMOD] Restored FMOD settings from preloaded assets."
                                        : "[BOOT_FMOD] No preloaded FMOD settings were found.")
                      .size(),
                  1u);
    }
}

// The boot's own rich-text step, as its trace tells it.
TEST(RuntimeStartupAssetPreloader, TheBootStepRestoresTheDefaultSheetFromTheResourcesOrSaysWhatIsMissing)
{
    // The first row ends in SKIPPED because the shipped settings already bring a sheet; the other
    // two take that away, first the settings as a whole and then only the sheet.
    struct Row
    {
        const char* name;
        bool shipped;
        bool settingsWithoutSheet;
        std::vector<std::string> steps;
        const char* warning;
    };
    const std::vector<Row> rows = {
        {"the shipped settings", true, false, {"LETTRA_BOOT_BEGIN", "LETTRA_BOOT_SKIPPED"}, nullptr},
        {"no settings at all",
         false,
         false,
         {"LETTRA_BOOT_BEGIN", "LETTRA_SETTINGS_MISSING"},
         "[BOOT_LETTRA] Lettra Settings not found in Resources."},
        {"settings without a sheet get the built-in one from the resources",
         false,
         true,
         {"LETTRA_BOOT_BEGIN", "LETTRA_STYLESHEET_RESTORED"},
         "[BOOT_LETTRA] Restored Lettra default style sheet from Resources."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        // Optional, so that the shipped resources are replaced only in the rows that need it and
        // are put back at the end of the row.
        std::optional<WithoutShippedSettings> bare;
        if (!row.shipped)
            bare.emplace();
        else
            RichTextSettings::SetInstance(nullptr);
        // Has to come after the resources are replaced, because that clears the singleton and
        // would drop these settings again.
        if (row.settingsWithoutSheet)
            RichTextSettings::SetInstance(Engine::Assets::Asset::Create<RichTextSettings>().Get());
        Log::ScopedCapture log;
        SceneBootController* controller = CreateController();
        ASSERT_TRUE(RunToEnd(world, *controller));
        const auto steps = StepsOf(log, SceneBootController::TraceSource);
        EXPECT_TRUE(InOrder(steps, row.steps)) << testing::PrintToString(steps);
        // Checked in every row: missing rich-text settings are reported but do not stop the boot,
        // which goes on to the audio preferences and its start.
        EXPECT_TRUE(InOrder(steps, {"FMOD_PREFS_BEGIN", "FMOD_PREFS_END", "BOOT_START"}));
        if (row.warning != nullptr)
            EXPECT_EQ(LinesWith(log, row.warning).size(), 1u);
        else
            EXPECT_TRUE(LinesWith(log, "[BOOT_LETTRA]").empty());
        if (row.settingsWithoutSheet)
        {
            // The settings were created without a sheet, so whatever is found here was put in by
            // the boot step.
            ASSERT_NE(RichTextSettings::DefaultStyleSheet(), nullptr);
            EXPECT_EQ(RichTextSettings::DefaultStyleSheet()->Name(), "Default Style Sheet");
        }
    }
}

// Loads a plain scene over everything that is not persistent.
void LoadPlainScene(BootTestWorld& world, const std::string& name)
{
    // The scene's builder creates nothing, so whatever is there after the load was carried over
    // from before.
    Engine::World::Scenes::Register(name, [](Engine::World::Scene&) {});
    Engine::World::Scenes::LoadAsync(name);
    // The load is asynchronous and needs a few steps to finish.
    world.Step(3);
    // A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(Engine::World::Scenes::Active().Name(), name);
}

TEST(SceneFlowBootstrapKeeper, KeepsItsHostAcrossSceneLoadsOrSaysItHasNone)
{
    {
        SCOPED_TRACE("a host on its own object");
        Log::ScopedCapture log;
        BootTestWorld world;
        auto& object = Engine::World::SceneObject::Create("Bootstrap");
        // Kept inactive until both components are on it, so that the keeper already finds the host
        // when it wakes.
        object.SetActive(false);
        object.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
        object.AddComponent<SceneFlowBootstrapKeeper>();
        object.SetActive(true);
        // The reference reads as null once the object is destroyed, so it can be checked after the
        // load where the plain reference could not.
        const Engine::World::Ref<Engine::World::SceneObject> kept(&object);
        LoadPlainScene(world, "Elsewhere");
        ASSERT_NE(kept.Get(), nullptr);
        // Moving the object to the persistent scene is what lets it outlive the load.
        EXPECT_EQ(kept->Scene(), Engine::World::Scenes::PersistentScene());
        EXPECT_EQ(StepsOf(log, SceneFlowBootstrapKeeper::TraceSource), std::vector<std::string>{"AWAKE_DONE"});
        EXPECT_EQ(LinesWith(log, "step=AWAKE_DONE | bootstrapObject=Bootstrap").size(), 1u);
    }
    {
        SCOPED_TRACE("no host: a host added later is not kept");
        Log::ScopedCapture log;
        BootTestWorld world;
        auto& object = Engine::World::SceneObject::Create("Bootstrap");
        // The object is active here, so the keeper wakes as soon as it is added, one line before
        // the host exists. It looks only once, and the object then goes with its scene.
        object.AddComponent<SceneFlowBootstrapKeeper>();
        object.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
        const Engine::World::Ref<Engine::World::SceneObject> left(&object);
        EXPECT_EQ(LinesWith(log, "[SceneFlowKeeperDBG] SceneFlowBootstrap reference missing.").size(), 1u);
        EXPECT_EQ(StepsOf(log, SceneFlowBootstrapKeeper::TraceSource), std::vector<std::string>{"AWAKE_FAILED"});
        LoadPlainScene(world, "Elsewhere");
        EXPECT_EQ(left.Get(), nullptr);
    }
}

// What decides is a host elsewhere, not the object's own one: with a real host the dev object
// goes, with or without a host of its own, and without one it stays. The rows cover all four
// combinations.
TEST(DevBootstrapGuard, GivesWayToTheRealHostAndOtherwiseKeepsItself)
{
    struct Row
    {
        const char* name;
        bool realHost;
        bool ownHost;
        bool survives;
    };
    const std::vector<Row> rows = {
        {"the real host came from the Boot scene", true, true, false},
        {"a scene started alone keeps its own host", false, true, true},
        {"no host of its own and one elsewhere", true, false, false},
        {"no host anywhere", false, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        Engine::World::Ref<Engine::World::SceneObject> real;
        if (row.realHost)
        {
            auto& boot = Engine::World::SceneObject::Create("Bootstrap");
            boot.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
            // Persistent, as a host from the Boot scene would be; otherwise the scene load below
            // would remove it as well.
            Engine::World::Scenes::MarkPersistent(boot);
            // Inactive objects count as well.
            boot.SetActive(false);
            real = &boot;
        }
        auto& dev = Engine::World::SceneObject::Create("DevBootstrap");
        dev.SetActive(false);
        if (row.ownHost)
            dev.AddComponent<DIVovoziDozo::SceneFlow::SceneFlowBootstrap>();
        auto* guard = dev.AddComponent<DevBootstrapGuard>();
        dev.SetActive(true);
        // The field is never set by the test, so a value here shows that the guard looked it up
        // when it woke.
        if (row.ownHost)
            EXPECT_NE(guard->sceneFlowBootstrap.Get(), nullptr) << "taken from its own object";
        const Engine::World::Ref<Engine::World::SceneObject> devRef(&dev);
        // Survival is judged after a scene change, so an object that stays must also have been
        // made persistent.
        LoadPlainScene(world, "Elsewhere");
        EXPECT_EQ(devRef.Get() != nullptr, row.survives);
        // The guard may only remove its own object, never the real host.
        if (row.realHost)
            EXPECT_NE(real.Get(), nullptr);
    }
}

// A request does not go straight to its target: the target is parked, the interlude is requested,
// and the interlude's auto-advance then asks for the parked state. Parking the interlude itself
// would lead back to the same scene, so that request ends in Gameplay instead.
TEST(SceneFlowInterludeRequester, ParksTheTargetAndTheInterludeMovesOnToIt)
{
    struct Row
    {
        const char* name;
        std::function<void()> request;
        AppState advancedTo;
    };
    const std::vector<Row> rows = {
        {"play from the summary", [] { SceneFlowInterludeRequester::RequestGameplay(); }, AppState::Gameplay},
        {"home from the end screen", [] { SceneFlowInterludeRequester::RequestInterludeThen(AppState::Home); },
         AppState::Home},
        {"a parked interlude is ignored",
         [] { SceneFlowInterludeRequester::RequestInterludeThen(AppState::Interlude); }, AppState::Gameplay},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BootTestWorld world;
        // The parked target is static and could still hold a value from an earlier row.
        DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::ResetState();
        RequestRecorder recorder;
        row.request();
        // Only the interlude may have been asked for so far; the target must wait until that scene
        // is up.
        ASSERT_EQ(recorder.requests, std::vector<AppState>{AppState::Interlude});
        // The interlude scene comes up with its auto-advance.
        auto& interlude = Engine::World::SceneObject::Create("Intermezzo");
        // Inactive while the delay is set, so the component wakes with 0 seconds and a single step
        // is enough for it to advance.
        interlude.SetActive(false);
        interlude.AddComponent<IntermezzoAutoAdvance>()->delaySeconds = 0.0f;
        interlude.SetActive(true);
        world.Step();
        EXPECT_EQ(recorder.requests, (std::vector<AppState>{AppState::Interlude, row.advancedTo}));
        // Only a starting value for the out parameter; the result that counts is the false return,
        // which shows that the target can be used once.
        AppState left = AppState::Bootstrap;
        EXPECT_FALSE(DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::TryConsumePendingTarget(left))
            << "the parked target is cleared";
    }
}

} // namespace
} // namespace QLX::Playground::Testing
