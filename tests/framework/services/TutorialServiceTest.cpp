/*
 * Raises triggers on a tutorial service and checks which tutorial ids its event reports, in which
 * order and for which player. The fixture attaches a recorder to the event; Raise empties it,
 * raises one trigger and returns what arrived. The service asks a callback for the current user
 * id, so a test switches players by assigning userId. Seen tutorials are stored in Preferences
 * under a key per player, while pending ones live only in the service that reported them.
 */
#include "SaveTestWorld.h"

#include "framework/services/tutorial/TutorialService.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Tutorial
{
namespace
{

using Engine::Prefs::Preferences;
using Testing::SaveTestWorld;

class TutorialServiceTest : public testing::Test
{
  protected:
    TutorialServiceTest()
    {
        service.TutorialMatched().Add([this](const TutorialMatchedEvent& e) { reported.push_back(e.TutorialId()); });
    }

    // Raises the trigger and gives what it reported.
    std::vector<std::string> Raise(const std::string& trigger)
    {
        reported.clear();
        service.RaiseTrigger(trigger);
        return reported;
    }

    SaveTestWorld world;
    std::string userId;
    // The lambda reads userId when the service asks for it, so assigning a new value is enough to
    // change the player; no call on the service is needed.
    TutorialService service{[this] { return userId; }};
    std::vector<std::string> reported;
};

TEST_F(TutorialServiceTest, DefinitionsAreReportedByPriorityThenOrder)
{
    // The fields are id, trigger, show-once flag and priority. B and C tie at 5 and keep their
    // list order, A follows with 0 and D with -1. E has the highest number but answers to another
    // trigger.
    service.SetDefinitions({{"A", "T", false, 0},
                            {"B", "T", false, 5},
                            {"C", "T", false, 5},
                            {"D", "T", false, -1},
                            {"E", "other", false, 9}});
    EXPECT_EQ(Raise("T"), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_EQ(Raise("other"), (std::vector<std::string>{"E"}));
    EXPECT_TRUE(Raise("unknown").empty());
}

TEST_F(TutorialServiceTest, IdsAreTrimmedAndBlankOnesIgnored)
{
    // The two blank ids carry priority 9, so an accepted one would lead the result. X has a blank
    // trigger and could only show up in the raise of blanks below.
    service.SetDefinitions({{"", "T", false, 9},
                            {"   ", "T", false, 9},
                            {"X", "  ", false, 9},
                            {"  spaced  ", "  T  ", false, 1},
                            {"plain", "T", false, 0}});
    EXPECT_EQ(Raise("T"), (std::vector<std::string>{"spaced", "plain"}));
    EXPECT_EQ(Raise("  T "), (std::vector<std::string>{"spaced", "plain"}));
    EXPECT_FALSE(service.RaiseTrigger("   "));
    EXPECT_FALSE(service.RaiseTrigger("t")); // case-sensitive
    // The order numbers count only the accepted definitions, and a new list replaces the old.
    service.SetDefinitions({{"only", "U", false, 0}});
    EXPECT_TRUE(Raise("T").empty());
    EXPECT_EQ(Raise("U"), std::vector<std::string>{"only"});
    service.SetDefinitions({});
    EXPECT_FALSE(service.RaiseTrigger("U"));
}

TEST_F(TutorialServiceTest, ShowOnceTutorialsArePendingUntilSeenOrDismissed)
{
    service.SetDefinitions({{"once", "T", true, 1}, {"always", "T", false, 0}});
    struct Step
    {
        const char* action;
        std::vector<std::string> reported;
    };
    // Reporting a show-once tutorial makes it pending, which holds it back. Dismissing lifts that,
    // so it is offered again, whereas marking it seen keeps it back, as the last two raises show.
    const Step steps[] = {
        {"raise", {"once", "always"}},
        {"raise", {"always"}}, // "once" is pending
        {"dismiss", {}},
        {"raise", {"once", "always"}},
        {"seen", {}},
        {"raise", {"always"}},
        {"raise", {"always"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.action);
        const std::string action = step.action;
        if (action == "raise")
            EXPECT_EQ(Raise("T"), step.reported);
        else if (action == "dismiss")
            service.DismissPending(" once ");
        else
            EXPECT_TRUE(service.TryMarkSeen("once"));
    }
    // Seen survives a new run (a new service reading the preferences); pending does not.
    TutorialService next([this] { return userId; });
    std::vector<std::string> again;
    next.TutorialMatched().Add([&](const TutorialMatchedEvent& e) { again.push_back(e.TutorialId()); });
    next.SetDefinitions({{"once", "T", true, 1}, {"pendingOnly", "T", true, 0}});
    // Only a report makes a tutorial pending, so the old service needs this definition before the
    // raise below can affect its own pending set.
    service.SetDefinitions({{"pendingOnly", "T", true, 0}});
    Raise("T"); // pending in the old service only
    next.RaiseTrigger("T");
    EXPECT_EQ(again, std::vector<std::string>{"pendingOnly"});
}

TEST_F(TutorialServiceTest, WithoutHandlersNothingIsReportedOrMarkedPending)
{
    TutorialService silent;
    silent.SetDefinitions({{"once", "T", true, 0}});
    EXPECT_FALSE(silent.RaiseTrigger("T"));
    std::vector<std::string> seen;
    silent.TutorialMatched().Add([&](const TutorialMatchedEvent& e) { seen.push_back(e.TutorialId()); });
    // Had the raise without a listener marked "once" as pending, this one would report nothing and
    // return false.
    EXPECT_TRUE(silent.RaiseTrigger("T"));
    EXPECT_EQ(seen, std::vector<std::string>{"once"});
}

TEST_F(TutorialServiceTest, AFailingHandlerSkipsOnlyThatDefinitionAndLeavesItUnpending)
{
    TutorialService failing;
    std::vector<std::string> calls;
    failing.TutorialMatched().Add(
        [&](const TutorialMatchedEvent& e)
        {
            calls.push_back(e.TutorialId());
            if (e.TutorialId() == "bad")
                throw std::runtime_error("popup failed");
        });
    // "bad" has the higher priority and is tried first, so "good" arrives only if the service
    // carries on after the exception.
    failing.SetDefinitions({{"bad", "T", true, 2}, {"good", "T", true, 1}});
    EXPECT_TRUE(failing.RaiseTrigger("T"));
    EXPECT_EQ(calls, (std::vector<std::string>{"bad", "good"}));
    // "good" is pending now; "bad" was never counted, so it is offered again (and fails again).
    calls.clear();
    // "good" is held back as pending and the only delivery tried fails, so the raise counts as
    // having reported nothing.
    EXPECT_FALSE(failing.RaiseTrigger("T"));
    EXPECT_EQ(calls, std::vector<std::string>{"bad"});
    failing.SetDefinitions({{"bad", "U", true, 0}});
    EXPECT_FALSE(failing.RaiseTrigger("U"));
}

TEST_F(TutorialServiceTest, EachPlayerHasItsOwnSeenListAndPendingSet)
{
    service.SetDefinitions({{"intro", "T", true, 0}});
    struct Case
    {
        const char* user;
        const char* scope;
    };
    const Case players[] = {{"", "guest"}, {"   ", "guest"}, {" player-1 ", "player-1"}, {"player-2", "player-2"}};

    // Reported once per scope: the blank user is the same guest scope as the empty one.
    std::vector<std::string> reportedPerPlayer;
    for (const auto& p : players)
    {
        userId = p.user;
        reportedPerPlayer.push_back(std::to_string(Raise("T").size()));
    }
    EXPECT_EQ(reportedPerPlayer, (std::vector<std::string>{"1", "0", "1", "1"}));

    userId = "player-1";
    EXPECT_TRUE(service.TryMarkSeen("intro"));
    EXPECT_FALSE(service.TryMarkSeen("intro"));
    // The key ends in the trimmed user id and the value is a JSON object holding the list. The
    // other scopes have no key, because being reported or pending writes nothing.
    EXPECT_EQ(Preferences::GetString("divovozidozo.tutorial.seen.player-1"), "{\"TutorialIds\":[\"intro\"]}");
    EXPECT_FALSE(Preferences::HasKey("divovozidozo.tutorial.seen.player-2"));
    EXPECT_FALSE(Preferences::HasKey("divovozidozo.tutorial.seen.guest"));

    // Player 2 still has it pending; after a dismiss it is reported to them again, never to player 1.
    userId = "player-2";
    EXPECT_TRUE(Raise("T").empty());
    service.DismissPending("intro");
    EXPECT_EQ(Raise("T"), std::vector<std::string>{"intro"});
    userId = "player-1";
    service.DismissPending("intro");
    EXPECT_TRUE(Raise("T").empty());
}

TEST_F(TutorialServiceTest, MarkingSeenTwiceDoesNotRewriteThePreferences)
{
    EXPECT_TRUE(service.TryMarkSeen("b"));
    EXPECT_TRUE(service.TryMarkSeen("a"));
    EXPECT_EQ(Preferences::GetString("divovozidozo.tutorial.seen.guest"), "{\"TutorialIds\":[\"a\",\"b\"]}");
    // A write would replace this text. " a " is refused although the stored value no longer holds
    // it, so the answer comes from the list the service already has in memory.
    Preferences::SetString("divovozidozo.tutorial.seen.guest", "sentinel");
    EXPECT_FALSE(service.TryMarkSeen(" a "));
    EXPECT_FALSE(service.TryMarkSeen(""));
    EXPECT_EQ(Preferences::GetString("divovozidozo.tutorial.seen.guest"), "sentinel");
}

TEST_F(TutorialServiceTest, ClearingTouchesOnlyTheCurrentPlayer)
{
    service.SetDefinitions({{"x", "T", true, 0}, {"y", "T", true, 0}});
    userId = "p1";
    Raise("T");
    service.TryMarkSeen("x");
    userId = "p2";
    Raise("T");
    service.TryMarkSeen("x");

    service.ClearSeenForCurrentPlayer();
    EXPECT_EQ(Preferences::GetString("divovozidozo.tutorial.seen.p2"), "{\"TutorialIds\":[]}");
    EXPECT_EQ(Raise("T"), (std::vector<std::string>{"x", "y"})); // seen and pending cleared for p2

    userId = "p1";
    EXPECT_EQ(Preferences::GetString("divovozidozo.tutorial.seen.p1"), "{\"TutorialIds\":[\"x\"]}");
    EXPECT_TRUE(Raise("T").empty()); // x seen, y still pending for p1
}

TEST_F(TutorialServiceTest, StoredSeenListsAreCleanedOrIgnoredWhenUnreadable)
{
    struct Case
    {
        const char* user;
        const char* stored;
        std::vector<std::string> reported;
    };
    // Broken JSON, blank text and a value of the wrong type count as nothing seen, so both ids
    // come, "a" first by priority. In the "spaced" case "  a " is trimmed to "a" and the blanks
    // are dropped, which leaves "b".
    const Case cases[] = {
        {"broken", "{not json", {"a", "b"}},
        {"blank", "   ", {"a", "b"}},
        {"wrongKind", "{\"TutorialIds\":\"a\"}", {"a", "b"}},
        {"spaced", "{\"TutorialIds\":[\"  a \",\"\",\"  \"]}", {"b"}},
        {"both", "{\"TutorialIds\":[\"b\",\"a\"]}", {}},
    };
    // Written before the first raise for these users, since a list already held by the service
    // would hide a later change.
    for (const auto& c : cases)
        Preferences::SetString(std::string("divovozidozo.tutorial.seen.") + c.user, c.stored);
    service.SetDefinitions({{"a", "T", true, 1}, {"b", "T", true, 0}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user);
        userId = c.user;
        EXPECT_EQ(Raise("T"), c.reported);
    }
}

} // namespace
} // namespace DIVovoziDozo::Services::Tutorial
