/*
 * Sets up the world the tutorial tests run in and records what the director asks of the service.
 * SetUp clears the state shared through statics and opens a fresh preferences file. A test then
 * calls RegisterService, MakeDirector and LoadNamed in the order its case needs. LoadNamed builds
 * the scene and steps the host until it is there, and starts a level when asked to. Entry and
 * MakeCatalog supply the content.
 */
#pragma once

#include "PlaySceneFixture.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/tutorials/TutorialPopupCatalog.h"
#include "game/tutorials/TutorialPopupDirector.h"
#include "game/tutorials/TutorialsModule.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/tutorial/TutorialService.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "platform/assets/Asset.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/l10n/Localization.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/UiSystem.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Tutorials::Testing
{

// Stand-ins of the board interaction and the gameplay input: only their enabled state matters to the director.
class FakeInteraction : public Engine::World::Component
{
};
// A type of its own, because the finders given to the director look components up by type.
class FakeInput : public Engine::World::Component
{
};

// The real service, with every call the director makes written down.
class RecordingTutorialService : public DIVovoziDozo::Services::Tutorial::TutorialService
{
  public:
    using TutorialService::TutorialService;

    // Keeps only the last set and counts the calls, while seen and dismissed grow with each call.
    // The real method runs afterwards, so the matching is that of the real service.
    void SetDefinitions(const std::vector<DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition>& d) override
    {
        definitions = d;
        ++setDefinitionsCalls;
        TutorialService::SetDefinitions(d);
    }
    bool TryMarkSeen(std::string_view id) override
    {
        // Records the call, not its outcome: the id is listed even if the service then refuses it.
        seen.emplace_back(id);
        return TutorialService::TryMarkSeen(id);
    }
    void DismissPending(std::string_view id) override
    {
        dismissed.emplace_back(id);
        TutorialService::DismissPending(id);
    }

    std::vector<DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition> definitions;
    int setDefinitionsCalls = 0;
    std::vector<std::string> seen;
    std::vector<std::string> dismissed;
};

// A headless world with the UI root, a preferences file of its own, the tutorial types and a service for the
// player `playerId`.
class TutorialTestWorld : public PlaySceneTest
{
  protected:
    // The base class comes first, as the world has to exist before anything is put into it. The
    // resets follow because these services and roots are static and would carry over from the test
    // before.
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::UI::UICoreRoot::ResetState();
        TutorialPopupDirector::ResetState();
        // Through these two functions the director finds what to hold during a popup. With the
        // fakes here no real board interaction or input is needed.
        TutorialPopupDirector::SetGameplayFinders({[] { return Engine::World::FindFirst<FakeInteraction>(); },
                                                   [] { return Engine::World::FindFirst<FakeInput>(); }});
        Engine::UI::UiSystem::Install();
        Engine::L10n::Localization::ResetForTests();
        TutorialsModule::RegisterTypes();
        // Process id and test name keep tests that run side by side apart, for example
        // "qlx-tutorials-4711-AnyCloseCompletesTheTutorial.db". A file left by an earlier run is
        // removed before opening, or its seen marks would count.
        prefsPath = (std::filesystem::temp_directory_path() /
                     ("qlx-tutorials-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                        .string();
        std::filesystem::remove(prefsPath);
        Engine::Prefs::Preferences::ResetForTests();
        Engine::Prefs::Preferences::Open(prefsPath);
    }

    // Takes down in about the reverse order of SetUp, with the base class last. The finders are
    // emptied so that no later test gets the fakes by accident.
    void TearDown() override
    {
        TutorialPopupDirector::SetGameplayFinders({});
        TutorialPopupDirector::ResetState();
        DIVovoziDozo::UI::UICoreRoot::ResetState();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        Engine::Prefs::Preferences::ResetForTests();
        std::filesystem::remove(prefsPath);
        PlaySceneTest::TearDown();
    }

    std::shared_ptr<RecordingTutorialService> RegisterService()
    {
        // The callback reads playerId at the time of each question, so a test can change the
        // player later. It captures the fixture, so the service must not be asked once the fixture
        // is gone.
        auto made = std::make_shared<RecordingTutorialService>([this] { return playerId; });
        DIVovoziDozo::ServicesLocator::Register<DIVovoziDozo::Services::Tutorial::ITutorialService>(made);
        service = made;
        return made;
    }

    // Loads a scene of this exact name; `gameplay` adds the level's components (a running timer on a configured
    // level, the board interaction and the input), `withRoot` the UI root with its popup manager.
    void LoadNamed(const std::string& name, bool gameplay, bool withRoot = true)
    {
        // The function runs during the load, not here, so it takes its flags by value.
        Engine::World::Scenes::Register(name,
                                        [gameplay, withRoot](Engine::World::Scene&)
                                        {
                                            if (withRoot)
                                            {
                                                auto& rootObject = Engine::World::SceneObject::Create("UICoreRoot");
                                                // Inactive until the popup manager is in place;
                                                // otherwise the root would wake up without one.
                                                rootObject.SetActive(false);
                                                auto* root = rootObject.AddComponent<DIVovoziDozo::UI::UICoreRoot>();
                                                root->_popupManager =
                                                    rootObject.AddComponent<DIVovoziDozo::UI::UIPopupManager>();
                                                rootObject.SetActive(true);
                                            }
                                            if (!gameplay)
                                                return;
                                            AddLevelComponents();
                                        });
        Engine::World::Scenes::LoadAsync(name, Engine::World::LoadSceneMode::Single);
        // Lets the load finish and the new components start. StartLevel needs the loader to be in
        // the scene already.
        host.Step(2);
        if (gameplay)
            StartLevel();
    }

    static void AddLevelComponents()
    {
        auto& level = Engine::World::SceneObject::Create("LevelRoot");
        level.AddComponent<Runtime::BoardController>();
        level.AddComponent<Runtime::LevelRuntimeLoader>();
        Engine::World::SceneObject::Create("Timer").AddComponent<Runtime::HUDTimer>();
        Engine::World::SceneObject::Create("Interaction").AddComponent<FakeInteraction>();
        Engine::World::SceneObject::Create("Input").AddComponent<FakeInput>();
    }

    void StartLevel()
    {
        // Hands the loader a level made in code. After the step it is configured and the timer
        // runs, as the director tests assume.
        Runtime::LevelRuntimeLoader::PushPreview(MakeLevel(Runtime::RuleId::ColorPalette, Runtime::RuleId::None));
        host.Step();
    }

    // Takes id and trigger as they are, blanks included, so that tests can make invalid entries
    // too. Title and body are built from the id.
    static TutorialPopupEntry Entry(const std::string& id, const std::string& trigger, int priority = 0,
                                    bool showOnce = true)
    {
        TutorialPopupEntry entry;
        entry.tutorialId = id;
        entry.triggerId = trigger;
        entry.priority = priority;
        entry.showOnce = showOnce;
        entry.title = "Title " + id;
        entry.body = "Body of " + id;
        return entry;
    }

    TutorialPopupCatalog* MakeCatalog(std::vector<TutorialPopupEntry> entries, bool withTemplate = true)
    {
        auto made = Engine::Assets::Asset::Create<TutorialPopupCatalog>();
        made->entries = std::move(entries);
        // Without this the catalog has entries but no popup to show them in, a case the director
        // has to handle.
        if (withTemplate)
            made->popupPrefab = Engine::World::TemplateRef(TutorialsModule::PopupTemplate);
        return made.Get();
    }

    // One director at a time: a test that wants another must destroy the first and step the host
    // before calling this again.
    TutorialPopupDirector& MakeDirector(TutorialPopupCatalog* catalog)
    {
        auto& object = Engine::World::SceneObject::Create("TutorialPopupDirector");
        auto* director = object.AddComponent<TutorialPopupDirector>();
        director->Initialize(catalog);
        return *director;
    }

    // Null when the scene was loaded without a UI root, so a test that uses the result directly
    // needs withRoot.
    static DIVovoziDozo::UI::UIPopupManager* Manager()
    {
        auto* root = DIVovoziDozo::UI::UICoreRoot::Active();
        return root != nullptr ? root->PopupManager() : nullptr;
    }

    std::string prefsPath;
    std::string playerId = "player-1";
    std::shared_ptr<RecordingTutorialService> service;
};

} // namespace QLX::Tutorials::Testing
