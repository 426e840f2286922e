// The room's smaller pieces: the gate lamp, the map, the pre-level summary, the mascot's greeting and idles, the
// particle warm-up and the icon row.
#include "RoomsFixture.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneTransitionRequestEvent.h"
#include "framework/sceneflow/SceneFlowInterludeContext.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/board/RuleId.h"
#include "game/play/BoostersConfig.h"
#include "game/rooms/EnvironmentGateLightIndicator.h"
#include "game/rooms/EnvironmentMouseAnimationController.h"
#include "game/rooms/MapScreenController.h"
#include "game/rooms/PreLevelSummaryView.h"
#include "game/rooms/RoomPresentation.h"
#include "game/shared/StorePurchaseEvents.h"

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMeshSurface.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/math/Random.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutHints.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"

#include <map>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::World::SceneObject;

// Both ends are included, so Uniform(1, 6, 2) gives six levels and twelve stars in total. If first
// is above last, the loop never runs and the map comes back empty.
std::map<int32_t, int32_t> Uniform(int32_t first, int32_t last, int32_t stars)
{
    std::map<int32_t, int32_t> out;
    for (int32_t id = first; id <= last; ++id)
        out[id] = stars;
    return out;
}

// ---- gate lamp ------------------------------------------------------------------------------------------------

struct Lamp
{
    EnvironmentGateLightIndicator* indicator = nullptr;
    Engine::Render::MeshRenderer* renderer = nullptr;
    Engine::UI::RichTextLabel* label = nullptr;
};

// Builds a cube lamp under the variant's object, which is how the indicator can tell whose gate it
// reports. The lamp is switched off while its parts are added and switched on last, so the
// indicator wakes with both materials and its label in place. Waking also evaluates the gate:
// TheLampFollowsNewStarsAtTheNextPoll reads LastGateReached straight after this call, without a
// RefreshVisual.
Lamp AddLamp(RoomVariantId& variant)
{
    Lamp lamp;
    SceneObject& object = SceneObject::Create("Lamp", variant.Object());
    object.SetActive(false);
    lamp.renderer = object.AddComponent<Engine::Render::MeshRenderer>();
    lamp.renderer->SetMesh(Engine::Render::Mesh::Cube());
    lamp.indicator = object.AddComponent<EnvironmentGateLightIndicator>();
    lamp.indicator->greenMaterial = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Green");
    lamp.indicator->redMaterial = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Red");
    lamp.indicator->enableDebugLogs = false;
    lamp.label = SceneObject::Create("Label", object).AddComponent<Engine::UI::RichTextLabel>();
    lamp.indicator->requiredStarsLabel = lamp.label;
    object.SetActive(true);
    return lamp;
}

TEST_F(RoomsTest, TheLampTurnsGreenAtTheGateAndShowsTheRequiredStars)
{
    struct Case
    {
        const char* name;
        std::map<int32_t, int32_t> stars;
        std::map<std::string, int32_t> envStars;
        int32_t required;
        bool green;
    };
    // Six levels at two stars make 12, and the single star on level 7 brings the sum to 13, one
    // short of the gate.
    std::map<int32_t, int32_t> thirteen = Uniform(1, 6, 2);
    thirteen[7] = 1;
    // The cases sit on both sides of the gate. The third has only two stars from levels, so it can
    // pass 14 only through the 20 stored for the environment itself. The last has no stars at all
    // and still passes, because nothing is required.
    const std::vector<Case> cases = {
        {"13 of 14 stars: red", thirteen, {}, 14, false},
        {"14 stars: green", Uniform(1, 7, 2), {}, 14, true},
        {"stored environment stars count", Uniform(1, 2, 1), {{"Env_Base", 20}}, 14, true},
        {"a gate of 0 is always green", {}, {}, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from empty preferences, so stars stored by the case before cannot help
        // the next one over its gate.
        Engine::Prefs::Preferences::ResetForTests();
        SeedStars(c.stars, c.envStars);
        BuildRoom({{"Env_Base", 1, 7}}, [&c](RoomVariantSwitcher& s) { s.requiredStarsPerEnvironment = c.required; });
        Lamp lamp = AddLamp(*Variant("Env_Base"));
        lamp.indicator->RefreshVisual();
        EXPECT_EQ(lamp.label->Text(), std::to_string(c.required));
        // LastGateReached is an optional, and the next line dereferences it, so an empty one has
        // to stop here. As an ASSERT it ends the whole test, and the remaining cases do not run.
        ASSERT_TRUE(lamp.indicator->LastGateReached().has_value());
        EXPECT_EQ(*lamp.indicator->LastGateReached(), c.green);
        EXPECT_EQ(lamp.renderer->Material()->Name(), c.green ? "Green" : "Red");
    }
}

// Nothing here calls RefreshVisual, so the colour can change only through the lamp's own polling.
// No gate is set either: red at 13 stars and green at 14 means the default requirement is 14.
TEST_F(RoomsTest, TheLampFollowsNewStarsAtTheNextPoll)
{
    std::map<int32_t, int32_t> thirteen = Uniform(1, 6, 2);
    thirteen[7] = 1;
    SeedStars(thirteen);
    BuildRoom({{"Env_Base", 1, 7}});
    Lamp lamp = AddLamp(*Variant("Env_Base"));
    EXPECT_FALSE(*lamp.indicator->LastGateReached());
    // Seeds only level 7, raising it from one star to two. The expected green depends on levels 1
    // to 6 keeping their earlier 12 stars, since 12 + 2 reaches 14.
    SeedStars({{7, 2}});
    // The poll must not have come after 0.2 seconds but must have come by 0.5 in total. A default
    // refresh interval outside that range breaks one of the two checks.
    host.Advance(0.2);
    EXPECT_FALSE(*lamp.indicator->LastGateReached());
    host.Advance(0.3);
    EXPECT_TRUE(*lamp.indicator->LastGateReached());
    EXPECT_EQ(lamp.renderer->Material()->Name(), "Green");
    // An interval of zero is raised to a floor of 0.1 seconds, so a lamp set up this way does not
    // poll on every frame.
    lamp.indicator->refreshIntervalSeconds = 0.0f;
    EXPECT_FLOAT_EQ(lamp.indicator->PollingInterval(), 0.1f);
}

// The gate is set to 0, which turns a lamp inside a variant green. Red here can therefore come
// only from the lamp having no variant above it.
TEST_F(RoomsTest, ALampOutsideAnyVariantStaysRed)
{
    BuildRoom({{"Env_Base", 1, 7}}, [](RoomVariantSwitcher& s) { s.requiredStarsPerEnvironment = 0; });
    SceneObject& object = SceneObject::Create("LooseLamp");
    auto* renderer = object.AddComponent<Engine::Render::MeshRenderer>();
    auto* indicator = object.AddComponent<EnvironmentGateLightIndicator>();
    indicator->greenMaterial = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Green");
    indicator->redMaterial = Engine::Render::Material::Create(Engine::Render::Shader::Lit(), "Red");
    // This object was active from the start, so the indicator woke before its materials were
    // assigned. The explicit refresh applies the colour now that they exist.
    indicator->RefreshVisual();
    EXPECT_FALSE(*indicator->LastGateReached());
    EXPECT_EQ(renderer->Material()->Name(), "Red");
}

// ---- map ------------------------------------------------------------------------------------------------------

struct MapFixture
{
    MapScreenController* map = nullptr;
    // Keyed by the id given to BuildMap. Look up only those ids: operator[] with another one
    // inserts a null pointer, and the test would then call through it.
    std::map<std::string, Engine::UI::Button*> buttons;
};

// Builds one button per pair, with an empty child object for each listed name. The screen stays
// inactive until every icon has its id and children, so the controller wakes with the complete set
// below it.
MapFixture BuildMap(const std::vector<std::pair<std::string, std::vector<std::string>>>& icons)
{
    MapFixture out;
    SceneObject& screen = SceneObject::Create("MapScreen");
    Engine::UI::UiRect::Ensure(screen);
    screen.SetActive(false);
    out.map = screen.AddComponent<MapScreenController>();
    for (const auto& [id, children] : icons)
    {
        SceneObject& icon = SceneObject::Create("Icon_" + id, screen);
        Engine::UI::UiRect::Ensure(icon);
        icon.AddComponent<Engine::UI::Image>();
        auto* button = icon.AddComponent<Engine::UI::Button>();
        icon.AddComponent<MapEnvironmentIconId>()->envId = id;
        for (const auto& child : children)
            Engine::UI::UiRect::Ensure(SceneObject::Create(child, icon));
        out.buttons[id] = button;
    }
    screen.SetActive(true);
    return out;
}

TEST_F(RoomsTest, TheMapLightsTheOpenEnvironmentsFromFreshProgress)
{
    // Seven levels at two stars give 14, enough to open the second environment but not the third.
    SeedStars(Uniform(1, 7, 2));
    BuildRoom({{"Env_Base", 1, 7}, {"Env_Flower", 8, 14}, {"Env_Pizza", 15, 21}});
    MapFixture map = BuildMap({{"Env_Base", {"Active", "Inactive"}},
                               {"Env_Flower", {"Inactive"}},
                               {"Env_Pizza", {"Active", "Inactive"}},
                               {"Env_Nowhere", {}},
                               {"  ", {"Active"}}});
    map.map->Show({}, false);
    map.map->Show({}, false);
    map.map->Show({}, false);
    // An icon with only its "Inactive" child counts; one with neither child, or a blank id, does not.
    ASSERT_EQ(map.map->Icons().size(), 3u);
    host.Step(5);
    EXPECT_TRUE(map.buttons["Env_Base"]->Interactable());
    EXPECT_TRUE(map.buttons["Env_Flower"]->Interactable());
    EXPECT_FALSE(map.buttons["Env_Pizza"]->Interactable());
    // Env_Flower has no "Active" child, so being open shows only in its "Inactive" child being
    // hidden. Env_Pizza has both, and the two must be in opposite states.
    EXPECT_FALSE(map.buttons["Env_Flower"]->Object().FindDescendant("Inactive")->ActiveSelf());
    EXPECT_TRUE(map.buttons["Env_Pizza"]->Object().FindDescendant("Inactive")->ActiveSelf());
    EXPECT_FALSE(map.buttons["Env_Pizza"]->Object().FindDescendant("Active")->ActiveSelf());

    // Three showings left one listener per icon: one press, one apply.
    int applied = 0;
    switcher->VariantApplied.Add([&applied](RoomVariantId*) { ++applied; });
    map.buttons["Env_Base"]->OnClick().Invoke();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    // The press also records the choice as a session override, held statically on the switcher
    // class and not on one instance. That override is what the Refresh further down has to
    // respect.
    EXPECT_EQ(RoomVariantSwitcher::SessionOverrideId(), "Env_Base");
    // A closed environment does nothing, whatever calls it.
    map.map->HandleIconPressed("Env_Pizza");
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
    EXPECT_EQ(applied, 1);
    // The choice holds until the main scene loads again.
    switcher->Refresh();
    host.Step(5);
    EXPECT_EQ(switcher->CurrentVariant(), Variant("Env_Base"));
}

// ---- pre-level summary ----------------------------------------------------------------------------------------

struct Summary
{
    PreLevelSummaryView* view = nullptr;
    std::map<std::string, Engine::UI::RichTextLabel*> labels;
    SceneObject* secondary = nullptr;
    Engine::UI::Image* picture = nullptr;
};

// Assembles the view by hand, field by field, with the root inactive until all references are set.
// The returned labels, picture and secondary container are the same objects the view writes to, so
// tests read the results directly from them.
Summary BuildSummary(const std::shared_ptr<RuleComboSpriteMap>& map)
{
    Summary out;
    SceneObject& root = SceneObject::Create("Summary");
    root.SetActive(false);
    out.view = root.AddComponent<PreLevelSummaryView>();
    // Creates a label under the root and files it under its name, so the text can later be read as
    // labels["Time"] without going through the view's fields.
    auto label = [&](const std::string& name)
    {
        auto* l = SceneObject::Create(name, root).AddComponent<Engine::UI::RichTextLabel>();
        out.labels[name] = l;
        return l;
    };
    out.view->levelLabel = label("Level");
    out.view->timeSecondsLabel = label("Time");
    out.view->timeExtendCountLabel = label("TimeExtend");
    out.view->timeStopCountLabel = label("TimeStop");
    out.view->autoShelfCountLabel = label("AutoShelf");
    out.secondary = &SceneObject::Create("Secondary", root);
    out.view->secondaryRuleContainer = out.secondary;
    out.picture = SceneObject::Create("Picture", root).AddComponent<Engine::UI::Image>();
    out.view->ruleComboImage = out.picture;
    out.view->ruleComboSpriteMap = map.get();
    // Loops over the addresses of the view's three button fields, so assigning through the pointer
    // fills the field itself. Each gets its own object, because the view shows and hides them
    // separately.
    for (auto* button : {&out.view->timeExtendButton, &out.view->timeStopButton, &out.view->autoShelfButton})
    {
        SceneObject& b = SceneObject::Create("Booster", root);
        b.AddComponent<Engine::UI::Image>();
        *button = b.AddComponent<Engine::UI::Button>();
    }
    root.SetActive(true);
    return out;
}

// Fills only the last map, the changes. The view adds such a value to the count it is showing, so
// 1 followed by a delta of 3 reads 4.
UI::Store::StorePurchaseUpdate Deltas(UI::Store::StorePurchaseUpdate::ItemMap deltas)
{
    return UI::Store::StorePurchaseUpdate("test", -1, 0, UI::Store::StorePurchaseUpdate::ItemMap{}, std::move(deltas));
}

// Fills only the map of totals and leaves the changes empty. A value sent this way replaces the
// shown count instead of being added to it.
UI::Store::StorePurchaseUpdate Counts(UI::Store::StorePurchaseUpdate::ItemMap counts)
{
    return UI::Store::StorePurchaseUpdate("test", -1, 0, std::move(counts), UI::Store::StorePurchaseUpdate::ItemMap{});
}

// Reads the button object's own flag and ignores its parents, so the answer reflects what the view
// decided for this button even if something above it is hidden.
bool Shown(const Engine::World::Ref<Engine::UI::Button>& button)
{
    return button->Object().ActiveSelf();
}

TEST_F(RoomsTest, TheSummaryShowsTheLevelItsRulesAndTheUnlockedBoosters)
{
    BuildRoom({{"Env_Base", 1, 7}});
    auto texture = Engine::Render::Texture::Create(4, 4);
    auto first = Engine::UI::Sprite::Create(texture.get(), Engine::Math::Rect(0, 0, 4, 4), {0.5f, 0.5f});
    auto second = Engine::UI::Sprite::Create(texture.get(), Engine::Math::Rect(0, 0, 2, 2), {0.5f, 0.5f});
    auto map = std::make_shared<RuleComboSpriteMap>();
    const int color = static_cast<int>(Runtime::RuleId::ColorPalette);
    const int volumes = static_cast<int>(Runtime::RuleId::Volumes);
    // The first two entries share one combination, to test which one is taken. The third does have
    // an entry, but with a null sprite, and must be treated like a missing picture.
    map->entries = {{color, volumes, first}, {color, volumes, second}, {color, 0, nullptr}};
    Summary s = BuildSummary(map);
    struct Case
    {
        int32_t level;
        int32_t secondary;
        bool extend, stop, autoShelf;
    };
    // The levels probe where each booster appears. Time extend is hidden at 7 and shown at 8, time
    // stop is still hidden at 8 and shown by 16, and auto shelf is still hidden at 16 and shown by
    // 22.
    const std::vector<Case> cases = {{7, volumes, false, false, false},
                                     {8, 0, true, false, false},
                                     {16, volumes, true, true, false},
                                     {22, 0, true, true, true}};
    for (const auto& c : cases)
    {
        s.view->Show(PreLevelSummaryData::Build(c.level, 95, color, c.secondary, 2, 0, -1));
        EXPECT_EQ(s.labels["Level"]->Text(), std::to_string(c.level));
        EXPECT_EQ(s.labels["Time"]->Text(), "95");
        // The summary was built with -1 for this count, yet the label must read 0: a negative
        // number never reaches the player.
        EXPECT_EQ(s.labels["AutoShelf"]->Text(), "0");
        EXPECT_EQ(s.secondary->ActiveSelf(), c.secondary != 0) << c.level;
        EXPECT_EQ(Shown(s.view->timeExtendButton), c.extend) << c.level;
        EXPECT_EQ(Shown(s.view->timeStopButton), c.stop) << c.level;
        EXPECT_EQ(Shown(s.view->autoShelfButton), c.autoShelf) << c.level;
        // The first entry for a combination wins; a combination without a picture hides the image.
        EXPECT_EQ(s.picture->Object().ActiveSelf(), c.secondary != 0) << c.level;
        // The sprite is compared only when the picture is visible. What a hidden image still holds
        // is not part of the contract.
        if (c.secondary != 0)
        {
            EXPECT_EQ(s.picture->GetSprite(), first.Get());
        }
    }
    s.view->hideComboImageWhenMissing = false;
    // The last case of the loop left the image hidden. This call, with a combination that has a
    // picture, brings it back, so that the next call, with none, can show that the old sprite
    // stays visible once hiding is turned off.
    s.view->Show(PreLevelSummaryData::Build(3, 60, color, volumes, 0, 0, 0));
    s.view->Show(PreLevelSummaryData::Build(3, 60, color, 0, 0, 0, 0));
    EXPECT_TRUE(s.picture->Object().ActiveSelf());
    EXPECT_EQ(s.picture->GetSprite(), first.Get());

    s.view->Clear();
    EXPECT_FALSE(s.view->HasData());
    EXPECT_EQ(s.labels["Level"]->Text(), "");
    EXPECT_FALSE(Shown(s.view->timeExtendButton));
    EXPECT_FALSE(s.secondary->ActiveSelf());
}

TEST_F(RoomsTest, TheSummaryTakesItsCountsFromTheWalletAndFollowsPurchases)
{
    BuildRoom({{"Env_Base", 1, 7}});
    Summary s = BuildSummary(std::make_shared<RuleComboSpriteMap>());
    // An update before any summary was applied is ignored.
    UI::Store::StorePurchaseEvents::Raise(Deltas({{"TIME_EXTEND", 4}}));
    EXPECT_FALSE(s.view->HasData());

    // The last three wallet values are the time extend, time stop and auto shelf counts. They must
    // win over the nines passed to Show below, and the -1 must appear as 0. Level 22 is used
    // because all three boosters are unlocked there.
    SeedStars({}, {}, CloudWallet{50, 2, 0, -1});
    s.view->Show(PreLevelSummaryData::Build(22, 60, 1, 0, 9, 9, 9));
    EXPECT_EQ(s.labels["TimeExtend"]->Text(), "2");
    EXPECT_EQ(s.labels["TimeStop"]->Text(), "0");
    EXPECT_EQ(s.labels["AutoShelf"]->Text(), "0");

    // The store calls this item TIME_PAUSE while the view calls it time stop. The check pins the
    // mapping between the two names.
    UI::Store::StorePurchaseEvents::Raise(Counts({{"TIME_PAUSE", 5}}));
    EXPECT_EQ(s.labels["TimeStop"]->Text(), "5");
    // Unlike Show, Apply keeps the counts it is given. Auto shelf starts at 1 here, so the delta
    // of 3 gives 4; starting from the wallet it would give 3.
    s.view->Apply(22, 60, 1, 0, 2, 5, 1);
    UI::Store::StorePurchaseEvents::Raise(Deltas({{"AUTO_SHELF", 3}}));
    EXPECT_EQ(s.labels["AutoShelf"]->Text(), "4");
    // A delta of zero is a real entry in the update but must leave the 4 unchanged, neither
    // resetting nor overwriting it.
    UI::Store::StorePurchaseEvents::Raise(Deltas({{"AUTO_SHELF", 0}}));
    EXPECT_EQ(s.labels["AutoShelf"]->Text(), "4");
}

// Presses the button twice without a frame between, the way an impatient player might. The handler
// has to drop the second press by itself, since nothing else has had time to disable the button.
TEST_F(RoomsTest, PlayingFromTheSummaryAsksForTheInterludeOnce)
{
    BuildRoom({{"Env_Base", 1, 7}});
    SceneObject& root = SceneObject::Create("Popup");
    root.SetActive(false);
    root.AddComponent<PreLevelSummaryView>();
    SceneObject& buttonObject = SceneObject::Create("Play", root);
    buttonObject.AddComponent<Engine::UI::Image>();
    auto* button = buttonObject.AddComponent<Engine::UI::Button>();
    auto* play = root.AddComponent<PreLevelPlayHandler>();
    // Set while the popup is still inactive, so the handler finds its button when it wakes and can
    // listen to it.
    play->playButton = button;
    root.SetActive(true);
    host.Step(1);
    std::vector<DIVovoziDozo::SceneFlow::AppState> requests;
    auto token = DIVovoziDozo::EventBus::Subscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(
        [&requests](const DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent& e)
        { requests.push_back(e.TargetState()); });
    button->OnClick().Invoke();
    button->OnClick().Invoke();
    host.Advance(0.5);
    // Unsubscribes before the assertions. A failing ASSERT returns at once and would leave a
    // subscriber on the bus holding a reference to the destroyed local vector.
    DIVovoziDozo::EventBus::Unsubscribe<DIVovoziDozo::SceneFlow::SceneTransitionRequestEvent>(token);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], DIVovoziDozo::SceneFlow::AppState::Interlude);
    // The event names only the interlude; the real destination travels separately in the interlude
    // context. Both must be right, or the interlude would lead to the wrong scene.
    EXPECT_EQ(DIVovoziDozo::SceneFlow::SceneFlowInterludeContext::PendingTarget(),
              DIVovoziDozo::SceneFlow::AppState::Gameplay);
}

TEST_F(RoomsTest, AStoreThatNeverShowsGivesTheHomeItsPlayButtonBack)
{
    BuildRoom({{"Env_Base", 1, 7}},
              [](RoomVariantSwitcher&)
              {
                  SceneObject& ui = SceneObject::Create("UICoreRoot");
                  ui.SetActive(false);
                  auto* root = ui.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
                  // Keeps this UI root from being carried over scene loads, so it does not outlive
                  // the room it was built for.
                  root->_dontDestroyOnLoad = false;
                  root->_screenNavigator = ui.AddComponent<DIVovoziDozo::UI::UIScreenNavigator>();
                  root->_popupManager = ui.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
                  ui.SetActive(true);
              });
    // The template names itself as the popup to return to and TestNoStore as the store. Both are
    // resolved by name, so TestNoStore may be registered afterwards, as long as that happens
    // before the popup opens.
    Engine::World::Templates::Register("TestSummary",
                                       [](SceneObject& r)
                                       {
                                           auto* v = r.AddComponent<PreLevelSummaryView>();
                                           v->storePopupTemplate = Engine::World::TemplateRef("TestNoStore");
                                           v->preLevelPopupTemplate = Engine::World::TemplateRef("TestSummary");
                                       });
    // A store template whose root is no popup: the manager shows nothing.
    Engine::World::Templates::Register("TestNoStore", [](SceneObject&) {});
    // Collects results from two places, the home hook and the popup's own close callback, so the
    // vector also records the order in which they arrive.
    std::vector<DIVovoziDozo::UI::UIPopupResult> closed;
    RoomHooks::SetHome(
        {[] { return true; }, [] {}, [&closed](DIVovoziDozo::UI::UIPopupResult r) { closed.push_back(r); }, {}});
    // The finder reports that no store popup exists, which together with the template that shows
    // nothing makes the attempt fail for good.
    RoomHooks::SetStorePopupFinder([](DIVovoziDozo::UI::UIPopupManager&) { return nullptr; });
    auto* manager = DIVovoziDozo::UI::UICoreRoot::Active()->PopupManager();
    manager->ShowPopup(Engine::World::Templates::Get("TestSummary"), PreLevelSummaryData::Build(8, 60, 1, 0, 1, 1, 1),
                       [&closed](DIVovoziDozo::UI::UIPopupResult r) { closed.push_back(r); });
    host.Step(2);
    auto* view = dynamic_cast<PreLevelSummaryView*>(manager->CurrentPopup());
    ASSERT_NE(view, nullptr);
    view->OpenStore();
    // The second call comes while the first is still under way and must add nothing: exactly two
    // results are expected in the end, Custom and then Cancel.
    view->OpenStore();
    // Gives the view enough frames to notice that no store has appeared and to give up waiting.
    host.Step(10);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], DIVovoziDozo::UI::UIPopupResult::Custom);
    EXPECT_EQ(closed[1], DIVovoziDozo::UI::UIPopupResult::Cancel);
    EXPECT_FALSE(manager->HasOpenPopup());
}

// ---- mascot animation -----------------------------------------------------------------------------------------

std::shared_ptr<Engine::Anim::AnimatorController>
TestController(std::vector<std::shared_ptr<Engine::Anim::AnimationClip>>& clips)
{
    using namespace Engine::Anim;
    // Stores the owning pointer in the caller's vector and returns a bare one for the state. The
    // vector must therefore live as long as the controller, which is why the tests declare it
    // first.
    auto clip = [&clips](float length, bool loop)
    {
        auto c = std::make_shared<AnimationClip>();
        c->length = length;
        c->loop = loop;
        clips.push_back(c);
        return c.get();
    };
    auto controller = std::make_shared<AnimatorController>();
    controller->parameters = {{"Hop", AnimatorParameterType::Trigger}};
    // The three one-shots last one second and do not loop. Hopping loops and has no transition
    // out, so an idle that ends up there never finishes by itself.
    controller->states = {{"idle_01", clip(1, true)}, {"Moving", clip(1, true)},   {"Wave", clip(1, false)},
                          {"Look", clip(1, false)},   {"Scratch", clip(1, false)}, {"Hopping", clip(1, true)}};
    AnimatorTransition hop;
    hop.to = "Hopping";
    // With no blend time the switch to Hopping is immediate, so the test can look for the state
    // after a couple of frames.
    hop.duration = 0.0f;
    hop.conditions = {{"Hop", AnimatorConditionMode::If}};
    controller->transitions = {hop};
    return controller;
}

struct Mouse
{
    EnvironmentMouseAnimationController* controller = nullptr;
    Engine::Anim::Animator* animator = nullptr;
};

// Creates the mascot inactive, sets the animator's controller, the greeting, the idles and the
// timeout, and only then wakes it. The animator gets a bare pointer, so the test keeps the shared
// one alive.
Mouse AddMouse(const std::shared_ptr<Engine::Anim::AnimatorController>& controller, std::vector<std::string> idles,
               float timeout = 8.0f)
{
    Mouse m;
    SceneObject& object = SceneObject::Create("Mouse");
    object.SetActive(false);
    m.animator = object.AddComponent<Engine::Anim::Animator>();
    m.animator->SetController(controller.get());
    m.controller = object.AddComponent<EnvironmentMouseAnimationController>();
    m.controller->greetingAnimationState = "Wave";
    m.controller->randomIdleAnimationStates = std::move(idles);
    m.controller->oneShotSafetyTimeoutSeconds = timeout;
    object.SetActive(true);
    return m;
}

// Tries the state names that TestController defines and returns the first match, or "?" if there
// is none. A state added there has to be added here as well.
std::string StateOf(const Engine::Anim::Animator& animator)
{
    for (const char* name : {"idle_01", "Moving", "Wave", "Look", "Scratch", "Hopping"})
        if (animator.CurrentState().IsName(name))
            return name;
    return "?";
}

TEST_F(RoomsTest, IdlesAlternateSkipUnknownNamesAndNeverRepeatWithTwo)
{
    BuildRoom({{"Env_Base", 1, 7}});
    std::vector<std::shared_ptr<Engine::Anim::AnimationClip>> clips;
    auto controller = TestController(clips);
    struct Case
    {
        std::vector<std::string> idles;
        // Indices refer to the list as configured, including entries that cannot be played: in the
        // third case Scratch is at 1 although it is the only usable name. For alternating cases
        // only the length and the first value are used.
        std::vector<int32_t> expected;
        // Two playable idles: never the same twice in a row.
        bool alternate = false;
    };
    const std::vector<Case> cases = {
        {{"Look", "Scratch"}, {0, 1, 0, 1}, true},
        {{"Look"}, {0, 0, 0}},
        {{"NoSuchThing", "Scratch", "  "}, {1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        // A fixed seed makes the random picks the same on every run, so a failure can be repeated.
        Engine::Math::Random::Seed(11);
        Mouse m = AddMouse(controller, c.idles);
        std::vector<int32_t> played;
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            // Three seconds standing, then the idle plays out (one second) and the mascot stands again.
            host.Advance(3.1);
            played.push_back(m.controller->LastIdleIndex());
            host.Advance(1.2);
        }
        if (c.alternate)
        {
            for (size_t i = 1; i < played.size(); ++i)
                EXPECT_NE(played[i], played[i - 1]) << i;
            // Guards against a list that varies but never holds a valid pick: four alternating
            // picks from two idles have to include index 0.
            EXPECT_NE(std::find(played.begin(), played.end(), c.expected[0]), played.end());
        }
        else
        {
            EXPECT_EQ(played, c.expected);
        }
        Engine::World::Destroy(m.controller->Object());
        // One frame lets the destruction finish, so the next case does not run beside the old
        // mascot.
        host.Step(1);
    }
}

TEST_F(RoomsTest, AStuckTriggerIdleReleasesAfterTheSafetyTimeout)
{
    BuildRoom({{"Env_Base", 1, 7}});
    std::vector<std::shared_ptr<Engine::Anim::AnimationClip>> clips;
    auto controller = TestController(clips);
    // "Hop" is a trigger parameter, not a state, so the controller fires it instead of playing a
    // state by name. It leads into the looping Hopping state, which leaves the timeout as the only
    // way out.
    Mouse m = AddMouse(controller, {"Hop"});
    host.Advance(3.1);
    EXPECT_TRUE(m.controller->IsInOneShot());
    host.Step(2);
    EXPECT_EQ(StateOf(*m.animator), "Hopping");
    // The idle began at about 3 seconds. Five more are still within the default timeout of 8; the
    // following 3.5 bring it to roughly 8.5 and past the limit.
    host.Advance(5.0);
    EXPECT_TRUE(m.controller->IsInOneShot());
    host.Advance(3.5);
    EXPECT_FALSE(m.controller->IsInOneShot());
}

TEST_F(RoomsTest, TheGreetingPlaysAndADisabledDelayedGreetingNever)
{
    BuildRoom({{"Env_Base", 1, 7}});
    std::vector<std::shared_ptr<Engine::Anim::AnimationClip>> clips;
    auto controller = TestController(clips);
    Mouse now = AddMouse(controller, {});
    now.controller->PlayGreetingIfConfigured();
    // Past the cross-fade.
    host.Advance(0.3);
    EXPECT_EQ(StateOf(*now.animator), "Wave");
    EXPECT_TRUE(now.controller->IsInOneShot());

    Mouse later = AddMouse(controller, {});
    later.controller->greetingDelaySeconds = 0.5f;
    later.controller->PlayGreetingIfConfigured();
    host.Advance(0.2);
    later.controller->SetEnabled(false);
    // The greeting was due 0.5 seconds after the call, and the mascot was disabled at 0.2. The due
    // time passes during this second, and enabling it again must not bring the greeting back.
    host.Advance(1.0);
    later.controller->SetEnabled(true);
    host.Advance(0.3);
    EXPECT_EQ(StateOf(*later.animator), "idle_01");
}

TEST_F(RoomsTest, WalkingDuringAnIdleGoesBackToMovingAtOnce)
{
    BuildRoom({{"Env_Base", 1, 7}});
    SceneObject& floor = SceneObject::Create("Floor");
    // Two triangles form a flat square from -5 to 5 on both axes, so the start at the centre and
    // the destination at (4, 0, 4) are both on the walkable floor.
    floor.AddComponent<Engine::Anim::NavMeshSurface>()->AddTriangles({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                                                     {0, 1, 2, 0, 2, 3});
    std::vector<std::shared_ptr<Engine::Anim::AnimationClip>> clips;
    auto controller = TestController(clips);
    Mouse m = AddMouse(controller, {"Look"});
    auto* agent = m.controller->Object().AddComponent<Engine::Anim::NavAgent>();
    m.controller->navMeshAgent = agent;
    ASSERT_TRUE(agent->Warp({0, 0, 0}));
    host.Advance(3.1);
    ASSERT_TRUE(m.controller->IsInOneShot());
    EXPECT_FALSE(m.controller->IsWalking());
    // The way is about 5.7 units long, far enough that the mascot is still walking when the state
    // is checked 0.3 seconds later.
    ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
    host.Step(1);
    EXPECT_TRUE(m.controller->IsWalking());
    EXPECT_FALSE(m.controller->IsInOneShot());
    host.Advance(0.3);
    EXPECT_EQ(StateOf(*m.animator), "Moving");
    // Walking holds the standing timer at zero, so the wait for the next idle starts afresh once
    // the mascot stops.
    EXPECT_FLOAT_EQ(m.controller->IdleTimer(), 0.0f);
}

// ---- presentation ---------------------------------------------------------------------------------------------

TEST_F(RoomsTest, AWarmedUpEffectIsFullFromItsFirstFrame)
{
    BuildRoom({{"Env_Base", 1, 7}});
    SceneObject& object = SceneObject::Create("Motes");
    object.SetActive(false);
    auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
    // Turned off so that the system cannot start by itself; if it plays, the warm-up component
    // started it.
    system->Main().playOnEnable = false;
    system->Main().startLifetime = Engine::Anim::MinMaxValue(4.0f);
    system->Emission().rateOverTime = 10.0f;
    object.AddComponent<ParticleWarmupOnEnable>();
    // No frame runs between this line and the checks, so the particles must have been simulated
    // while the object was being enabled.
    object.SetActive(true);
    EXPECT_TRUE(system->IsPlaying());
    // Four seconds of lifetime at ten a second: about forty alive at once.
    EXPECT_GE(system->ParticleCount(), 35);
}

TEST_F(RoomsTest, TheIconRowScalesCellsSpacingAndPaddingTogether)
{
    BuildRoom({{"Env_Base", 1, 7}});
    struct Case
    {
        Engine::Math::Vector2 size;
        int icons;
        int padding;
        float cell;
        int scaledPadding;
    };
    // Five cells of 100 with four gaps of 10 take 540, so a width of 600 scales them by 600 / 540.
    // With padding 5 on each side the row takes 550: 275 halves it and 825 makes it 1.5 times as
    // large. The padding then becomes 2.5 and 7.5, expected as 2 and 8, so halves round to the
    // even number.
    const std::vector<Case> cases = {
        {{600, 200}, 5, 0, 600.0f / 540.0f * 100.0f, 0},
        {{275, 55}, 5, 5, 50.0f, 2},
        {{825, 165}, 5, 5, 150.0f, 8},
    };
    for (const auto& c : cases)
    {
        SceneObject& row = SceneObject::Create("Row");
        auto& rect = Engine::UI::UiRect::Ensure(row);
        // With both anchors at one point the size offset is the actual size, whatever the parent
        // measures.
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetSizeOffset(c.size);
        row.SetActive(false);
        auto* grid = row.AddComponent<Engine::UI::GridLayout>();
        grid->SetCellSize({100, 100});
        grid->SetSpacing({10, 10});
        Engine::UI::Padding padding;
        padding.left = padding.right = padding.top = padding.bottom = c.padding;
        grid->SetPadding(padding);
        for (int i = 0; i < c.icons; ++i)
            Engine::UI::UiRect::Ensure(SceneObject::Create("Icon", row));
        // An inactive child must not count as an icon. With six, the first case would need 650 and
        // the cell would shrink to about 92 instead of 111.
        SceneObject::Create("Hidden", row).SetActive(false);
        auto* hints = row.AddComponent<Engine::UI::LayoutHints>();
        auto* icons = row.AddComponent<ResponsiveRowIconsGrid>();
        icons->rowLayoutElement = hints;
        row.SetActive(true);
        EXPECT_NEAR(grid->CellSize().x, c.cell, 0.01f) << c.size.x;
        EXPECT_NEAR(grid->CellSize().y, c.cell, 0.01f);
        EXPECT_EQ(grid->Padding().left, c.scaledPadding) << c.size.x;
        // The row asks for the height of one cell plus the rounded padding above and below: 50 + 2
        // * 2 = 54 in the second case and 150 + 2 * 8 = 166 in the third.
        EXPECT_NEAR(hints->PreferredHeight(), c.cell + 2 * c.scaledPadding, 0.01f);
        Engine::World::Destroy(row);
    }
}

} // namespace
} // namespace QLX::Playground::Testing
