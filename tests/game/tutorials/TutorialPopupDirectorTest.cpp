/*
 * Checks how the tutorial director turns matches of the service into popups. A test registers the
 * recording service, makes a director with a catalog and loads a scene, then raises a trigger; the
 * match goes through the service into the director's queue, and from there a popup opens while the
 * level is held. Closing it reports the tutorial to the service as seen or dismissed and gives the
 * level back. The director looks at its queue again at each step of the host, so the number of
 * steps between two checks matters.
 */
#include "TutorialTestWorld.h"

#include "game/play/TutorialTriggerDispatcher.h"
#include "game/tutorials/TutorialInstructionPopup.h"

#include "framework/ui/UIPopup.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichTextLabel.h"

#include <gtest/gtest.h>

namespace QLX::Tutorials::Testing
{
namespace
{

using Engine::World::FindFirst;
using Playground::TutorialTriggerDispatcher;

// The helpers look everything up anew at each call and keep no pointers, since the tests replace
// scenes, popups and directors as they go.
class TutorialPopupDirectorTest : public TutorialTestWorld
{
  protected:
    // Null without a UI root, without an open popup, and also when the open popup is of another
    // type, because the cast fails then.
    static TutorialInstructionPopup* Shown()
    {
        auto* manager = Manager();
        return manager != nullptr ? dynamic_cast<TutorialInstructionPopup*>(manager->CurrentPopup()) : nullptr;
    }

    // An empty string means no tutorial popup or one without data; a test that must tell these
    // apart checks Shown itself.
    static std::string ShownId()
    {
        TutorialInstructionPopup* popup = Shown();
        return popup != nullptr && popup->CachedData() != nullptr ? popup->CachedData()->TutorialId() : "";
    }

    // Closes the popup the way a player does, through its button. A failed ASSERT leaves only this
    // helper, not the test that called it, so the test goes on with its next line.
    static void Confirm()
    {
        TutorialInstructionPopup* popup = Shown();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->confirmButton.Get(), nullptr);
        popup->confirmButton->Press();
    }

    // These give the first component found in the loaded world. The tests use the result without a
    // null check, so they call them only after LoadNamed has added the level's components.
    static Runtime::HUDTimer* Timer() { return FindFirst<Runtime::HUDTimer>(); }
    static FakeInteraction* Interaction() { return FindFirst<FakeInteraction>(); }
    static FakeInput* Input() { return FindFirst<FakeInput>(); }
};

TEST_F(TutorialPopupDirectorTest, TheCatalogsDefinitionsReachTheServiceOnceItIsRegistered)
{
    // Five entries, three definitions: the empty id and the blank trigger drop out, and the ids
    // and triggers of the others are trimmed, so "  dup  " and "dup" are the same tutorial with
    // two triggers.
    auto* catalog = MakeCatalog({Entry("a", "t.one", 1), Entry("", "t.one"), Entry("b", "  "),
                                 Entry("  dup  ", " t.two "), Entry("dup", "t.three")});
    MakeDirector(catalog);
    // The director is running but finds no service yet. It has to go on looking, since the service
    // may be registered after it.
    host.Step();
    EXPECT_FALSE(TutorialTriggerDispatcher::Raise("t.one"));
    auto recorded = RegisterService();
    host.Step();
    ASSERT_EQ(recorded->setDefinitionsCalls, 1);
    // Invalid entries give none; the two entries of one id each register their trigger.
    ASSERT_EQ(recorded->definitions.size(), 3u);
    EXPECT_EQ(recorded->definitions[0].TutorialId(), "a");
    EXPECT_EQ(recorded->definitions[0].Priority(), 1);
    EXPECT_EQ(recorded->definitions[1].TutorialId(), "dup");
    EXPECT_EQ(recorded->definitions[1].TriggerId(), "t.two");
    EXPECT_EQ(recorded->definitions[2].TriggerId(), "t.three");
    // A later catalog replaces every definition.
    TutorialPopupDirector::Instance()->Initialize(MakeCatalog({Entry("c", "t.c")}));
    // No step lies between Initialize and this check: with the service already known, the new
    // definitions are handed over inside the call.
    ASSERT_EQ(recorded->definitions.size(), 1u);
    EXPECT_EQ(recorded->definitions[0].TutorialId(), "c");
}

TEST_F(TutorialPopupDirectorTest, TwoTutorialsOfOneTriggerShowInTurnAndTheLevelRunsBetween)
{
    RegisterService();
    // The entry of lower priority comes first in the catalog, so the order of the popups can only
    // come from the priorities, 9 before 1. The director is made before the scene and has to
    // outlive the load.
    MakeDirector(MakeCatalog({Entry("low", "gameplay.level.started", 1), Entry("high", "gameplay.level.started", 9)}));
    LoadNamed("GamePlay", true);
    ASSERT_TRUE(Timer()->IsRunning());

    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    // The service reports inside Raise: the popup is up and the level held before Raise returns.
    EXPECT_EQ(ShownId(), "high");
    EXPECT_FALSE(Timer()->IsRunning());
    EXPECT_FALSE(Interaction()->Enabled());
    EXPECT_FALSE(Input()->Enabled());
    EXPECT_EQ(TutorialPopupDirector::Instance()->GameplayPauseDepth(), 1);

    // Within this call the popup closes, "high" is marked as seen and the level gets its timer and
    // input back. The second popup does not open in the same call.
    Confirm();
    // Between the two the level runs again; the next one comes at the director's next look.
    EXPECT_TRUE(Timer()->IsRunning());
    EXPECT_TRUE(Interaction()->Enabled());
    EXPECT_TRUE(Input()->Enabled());
    EXPECT_EQ(service->seen, (std::vector<std::string>{"high"}));
    host.Step();
    EXPECT_EQ(ShownId(), "low");
    EXPECT_FALSE(Timer()->IsRunning());

    Confirm();
    // Two steps give the director time to open a further popup from the queue, if there were one.
    host.Step(2);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(Timer()->IsRunning());
    EXPECT_FALSE(Timer()->IsPaused());
    EXPECT_EQ(service->seen, (std::vector<std::string>{"high", "low"}));
    EXPECT_TRUE(TutorialPopupDirector::Instance()->Queue().empty());
    // Seen ones do not come back.
    EXPECT_FALSE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
}

TEST_F(TutorialPopupDirectorTest, InTheGameplaySceneATutorialWaitsForTheLevelsComponents)
{
    RegisterService();
    MakeDirector(MakeCatalog({Entry("intro", "gameplay.level.started")}));
    // Any letter case names the gameplay scene.
    LoadNamed("Gameplay", false);
    // True because the service matched, not because something shows: the request goes into the
    // queue and waits there.
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    host.Step(5);
    EXPECT_EQ(Shown(), nullptr);
    ASSERT_EQ(TutorialPopupDirector::Instance()->Queue().size(), 1u);

    // One at a time they arrive; the popup waits for the last.
    auto& level = Engine::World::SceneObject::Create("LevelRoot");
    // The level is added by hand, piece by piece, and no level is ever started. What the director
    // waits for is that the components exist, not that the timer runs.
    level.AddComponent<Runtime::BoardController>();
    level.AddComponent<Runtime::LevelRuntimeLoader>();
    Engine::World::SceneObject::Create("Timer").AddComponent<Runtime::HUDTimer>();
    host.Step(2);
    EXPECT_EQ(Shown(), nullptr);
    Engine::World::SceneObject::Create("Interaction").AddComponent<FakeInteraction>();
    host.Step(2);
    EXPECT_EQ(Shown(), nullptr);
    Engine::World::SceneObject::Create("Input").AddComponent<FakeInput>();
    // One step is enough once the last component is there, as the queue is looked at again each
    // time.
    host.Step();
    EXPECT_EQ(ShownId(), "intro");
}

TEST_F(TutorialPopupDirectorTest, OutsideTheGameplaySceneATutorialShowsAtOnce)
{
    RegisterService();
    MakeDirector(MakeCatalog({Entry("home", "home.opened")}));
    LoadNamed("Main", false);
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("home.opened"));
    EXPECT_EQ(ShownId(), "home");
    // The pause is counted even though this scene has no timer or input to hold, so depth and
    // popup stay in step in any scene.
    EXPECT_EQ(TutorialPopupDirector::Instance()->GameplayPauseDepth(), 1);
    Confirm();
    EXPECT_EQ(TutorialPopupDirector::Instance()->GameplayPauseDepth(), 0);
}

TEST_F(TutorialPopupDirectorTest, ATutorialQueuedInOneSceneIsDroppedInTheNextAndCanMatchAgain)
{
    RegisterService();
    MakeDirector(MakeCatalog({Entry("home", "home.opened")}));
    LoadNamed("Main", false);
    // Another popup is up, so the match waits in the queue.
    const int modal = Manager()->BeginExternalModal();
    // The match is still reported as true while another popup is up; only the showing is put off.
    // The request remembers the scene it was raised in.
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("home.opened"));
    ASSERT_EQ(TutorialPopupDirector::Instance()->Queue().size(), 1u);
    EXPECT_EQ(TutorialPopupDirector::Instance()->Queue().front().SceneName, "Main");
    // Pending: the same trigger matches nothing while it waits.
    EXPECT_FALSE(TutorialTriggerDispatcher::Raise("home.opened"));

    // The request belongs to "Main", so it may not show here. It is dropped although the way would
    // be free once the modal has ended.
    LoadNamed("Shop", false);
    Manager()->EndExternalModal(modal);
    host.Step(2);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(TutorialPopupDirector::Instance()->Queue().empty());
    // Dropping the request from the queue would not be enough: without the dismissal the service
    // would hold the tutorial as pending and match nothing for its trigger again.
    EXPECT_EQ(service->dismissed, (std::vector<std::string>{"home"}));
    EXPECT_TRUE(service->seen.empty());
    // Dismissed, not seen: the next trigger shows it, here.
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("home.opened"));
    EXPECT_EQ(ShownId(), "home");
}

TEST_F(TutorialPopupDirectorTest, SceneNamesOfRequestsMatchAsTheRuleSays)
{
    struct Case
    {
        const char* queued;
        const char* active;
        bool shows;
    };
    // The active name is trimmed, but letter case counts: "main" is not "Main", unlike in the test
    // for the gameplay scene. An empty name on either side fits any scene.
    const Case cases[] = {{"Main", "Main", true}, {"Main", "main", false},   {"", "Main", true},
                          {"Main", "", true},     {"Main", "  Main ", true}, {"GamePlay", "Main", false}};
    for (const Case& c : cases)
    {
        // A request can be asked on its own; no director, service or scene is needed.
        TutorialPopupDirector::QueuedPopupRequest request{Entry("x", "t"), c.queued};
        EXPECT_EQ(request.CanShowInScene(c.active), c.shows) << c.queued << " / " << c.active;
    }
}

TEST_F(TutorialPopupDirectorTest, WhatWasNotRunningBeforeThePopupIsLeftAsItWas)
{
    struct Case
    {
        const char* name;
        bool timerPaused;
        bool interactionEnabled;
        bool inputEnabled;
    };
    // Each row after the first switches off one thing before the popup opens. The popup must stop
    // everything and, on closing, switch on only what it stopped itself.
    const Case cases[] = {{"all running", false, true, true},
                          {"timer held by a time stop", true, true, true},
                          {"interaction already off", false, false, true},
                          {"input already off", false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto recorded = RegisterService();
        // Not show-once, so the close below is recorded as a dismissal and not as seen.
        MakeDirector(MakeCatalog({Entry("intro", "gameplay.level.started", 0, false)}));
        LoadNamed("GamePlay", true);
        // Has to come after LoadNamed, which starts the level and with it the timer.
        if (c.timerPaused)
            Timer()->Pause();
        Interaction()->SetEnabled(c.interactionEnabled);
        Input()->SetEnabled(c.inputEnabled);
        ASSERT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
        ASSERT_EQ(ShownId(), "intro");
        EXPECT_FALSE(Timer()->IsRunning());
        EXPECT_FALSE(Interaction()->Enabled());
        EXPECT_FALSE(Input()->Enabled());
        Confirm();
        // A timer that was paused before stays paused after the popup; in the other rows it runs
        // again.
        EXPECT_EQ(Timer()->IsRunning(), !c.timerPaused);
        EXPECT_EQ(Interaction()->Enabled(), c.interactionEnabled);
        EXPECT_EQ(Input()->Enabled(), c.inputEnabled);
        if (c.timerPaused)
        {
            // The director took none of the time stop's pause away.
            Timer()->Resume();
            EXPECT_TRUE(Timer()->IsRunning());
        }
        // Repeatable: dismissed, never marked seen.
        EXPECT_TRUE(recorded->seen.empty());
        EXPECT_EQ(recorded->dismissed, (std::vector<std::string>{"intro"}));
        // The next round makes a director of its own, and a second one goes away while the first
        // exists. The step lets the destruction take effect before that.
        Engine::World::Destroy(TutorialPopupDirector::Instance()->Object());
        host.Step();
    }
}

TEST_F(TutorialPopupDirectorTest, AnyCloseCompletesTheTutorial)
{
    // A cancelled tutorial counts as seen just like a confirmed one, so closing it in another way
    // does not bring it back.
    for (auto result : {DIVovoziDozo::UI::UIPopupResult::Confirm, DIVovoziDozo::UI::UIPopupResult::Cancel,
                        DIVovoziDozo::UI::UIPopupResult::Custom})
    {
        auto recorded = RegisterService();
        MakeDirector(MakeCatalog({Entry("once", "t.once")}));
        LoadNamed("Main", false);
        ASSERT_TRUE(TutorialTriggerDispatcher::Raise("t.once"));
        ASSERT_NE(Shown(), nullptr);
        Shown()->Complete(result);
        EXPECT_EQ(recorded->seen, (std::vector<std::string>{"once"}));
        // What a player has seen is kept in the preferences, which outlive the service of this
        // round. Without clearing it, Raise would match nothing in the second round.
        recorded->ClearSeenForCurrentPlayer();
        Engine::World::Destroy(TutorialPopupDirector::Instance()->Object());
        host.Step();
    }
}

TEST_F(TutorialPopupDirectorTest, ShowOnceIsRememberedPerPlayerAcrossARestart)
{
    RegisterService();
    MakeDirector(MakeCatalog({Entry("intro", "gameplay.level.started")}));
    LoadNamed("Main", false);
    ASSERT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    Confirm();
    // Writes the seen mark to the file. The reset below throws away what is in memory, so only
    // what was saved here can come back.
    Engine::Prefs::Preferences::Save();

    // A new run: the preferences read again from the file, a new service, a new director.
    Engine::World::Destroy(TutorialPopupDirector::Instance()->Object());
    // The old director has to be gone before MakeDirector adds the new one.
    host.Step();
    Engine::Prefs::Preferences::ResetForTests();
    Engine::Prefs::Preferences::Open(prefsPath);
    RegisterService();
    MakeDirector(MakeCatalog({Entry("intro", "gameplay.level.started")}));
    host.Step();
    EXPECT_FALSE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    host.Step();
    EXPECT_EQ(Shown(), nullptr);
    // Another player on this device still meets it.
    playerId = "player-2";
    // The service asks for the player through a callback into the fixture, so changing the field
    // is enough; no new service is needed for the other player.
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    EXPECT_EQ(ShownId(), "intro");
}

TEST_F(TutorialPopupDirectorTest, WithoutATemplateEveryMatchIsDismissedAndNothingShows)
{
    RegisterService();
    // The second argument leaves the catalog without a popup template. The triggers still match,
    // so Raise says true, but there is nothing to open.
    MakeDirector(MakeCatalog({Entry("a", "t"), Entry("b", "t")}, false));
    LoadNamed("Main", false);
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("t"));
    host.Step();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(TutorialPopupDirector::Instance()->Queue().empty());
    // Both are handed back, in the order of the catalog, as their priorities are equal. Kept in
    // the queue, they would wait for a popup that cannot come.
    EXPECT_EQ(service->dismissed, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TutorialPopupDirectorTest, AMatchWithoutContentIsDismissedWithAWarning)
{
    auto recorded = RegisterService();
    auto& director = MakeDirector(MakeCatalog({Entry("known", "t")}));
    director.verboseLogs = true;
    // The two steps in here let the director hand over its own definitions first; the set given
    // below then replaces them and is not overwritten.
    LoadNamed("Main", false);
    // Definitions from elsewhere the catalog has no popup for.
    recorded->SetDefinitions({{"stranger", "t.other", true, 0}});
    Engine::Core::Log::ScopedCapture log;
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("t.other"));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(recorded->dismissed, (std::vector<std::string>{"stranger"}));
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Warning,
                             "[TutorialPopupDirector] No popup content configured for tutorial 'stranger'."));
}

// A popup taken away without closing (its layer went with the scene) never calls back; the director must not wait
// for it for the rest of the run.
TEST_F(TutorialPopupDirectorTest, APopupDestroyedWithoutClosingGivesBackTheLevelAndLetsOthersShow)
{
    RegisterService();
    MakeDirector(MakeCatalog({Entry("first", "gameplay.level.started"), Entry("second", "t.second")}));
    LoadNamed("GamePlay", true);
    ASSERT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    ASSERT_EQ(ShownId(), "first");
    ASSERT_FALSE(Timer()->IsRunning());
    // Destroys the object without going through Complete, so the director gets no result for it.
    Engine::World::Destroy(Shown()->Object());
    // Time for the destruction and for the director to notice that its popup is gone. It must then
    // release the level by itself, as no close will do it.
    host.Step(2);
    EXPECT_FALSE(TutorialPopupDirector::Instance()->PopupInFlight());
    EXPECT_TRUE(Timer()->IsRunning());
    EXPECT_TRUE(Interaction()->Enabled());
    EXPECT_TRUE(service->seen.empty());
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("t.second"));
    EXPECT_EQ(ShownId(), "second");
    // Not seen, so it comes back at its next trigger.
    Confirm();
    // Gives the director one more look after the close. The trigger that follows can match only if
    // "first" is neither seen nor still pending in the service.
    host.Step();
    EXPECT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
}

TEST_F(TutorialPopupDirectorTest, DisablingTheDirectorGivesBackWhatItHeld)
{
    RegisterService();
    auto& director = MakeDirector(MakeCatalog({Entry("intro", "gameplay.level.started")}));
    LoadNamed("GamePlay", true);
    ASSERT_TRUE(TutorialTriggerDispatcher::Raise("gameplay.level.started"));
    ASSERT_FALSE(Timer()->IsRunning());
    // Everything is given back within this call, without a step. The director lets go of the
    // service as well, so later matches do not reach it.
    director.SetEnabled(false);
    EXPECT_TRUE(Timer()->IsRunning());
    EXPECT_TRUE(Interaction()->Enabled());
    EXPECT_TRUE(Input()->Enabled());
    EXPECT_FALSE(director.HasService());
}

TEST_F(TutorialPopupDirectorTest, TheBootstrapMakesOneDirectorWithTheShippedCatalog)
{
    // Called twice on purpose: the second call has to find the first director and add none.
    TutorialPopupDirectorBootstrap::Bootstrap();
    TutorialPopupDirectorBootstrap::Bootstrap();
    host.Step();
    int directors = 0;
    // Inactive ones are included, so a duplicate that was merely switched off would be counted
    // too.
    for (auto* found : Engine::World::FindAll<TutorialPopupDirector>(Engine::World::Inactive::Include))
        directors += found != nullptr ? 1 : 0;
    EXPECT_EQ(directors, 1);
    ASSERT_NE(TutorialPopupDirector::Instance(), nullptr);
    ASSERT_NE(TutorialPopupDirector::Instance()->catalog.Get(), nullptr);
    EXPECT_FALSE(TutorialPopupDirector::Instance()->catalog->Entries().empty());
    // A second director made by hand goes at once.
    auto& extra = Engine::World::SceneObject::Create("Extra");
    // No catalog and no Initialize: the component removes itself just because another director is
    // already there, and Instance still points to the first.
    extra.AddComponent<TutorialPopupDirector>();
    host.Step();
    EXPECT_EQ(FindFirst<TutorialPopupDirector>(Engine::World::Inactive::Include), TutorialPopupDirector::Instance());
}

} // namespace
} // namespace QLX::Tutorials::Testing
