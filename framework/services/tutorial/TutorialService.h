#pragma once

#include "framework/services/tutorial/ITutorialService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Tutorial
{

// Reports every definition of a raised trigger that may still be shown, best first (higher priority, then
// definition order). Seen show-once tutorials are kept per player scope in the preferences under
// "divovozidozo.tutorial.seen." + scope; show-once tutorials already reported and not yet seen or dismissed are
// pending (memory only), so raising a trigger twice does not report them twice.
class TutorialService : public ITutorialService
{
  public:
    // The signed-in player's user id, or empty when nobody is signed in. The scope is that id trimmed, or "guest".
    using PlayerIdSource = std::function<std::string()>;

    static constexpr const char* SeenKeyPrefix = "divovozidozo.tutorial.seen.";
    static constexpr const char* GuestScope = "guest";

    // Stored seen list of one player.
    struct TutorialSeenPayload
    {
        std::vector<std::string> TutorialIds;

        static const Engine::Core::FieldList& Fields();
    };

    // Without a source every player is the guest.
    explicit TutorialService(PlayerIdSource playerIdSource = {});

    MatchedEvent& TutorialMatched() override { return _tutorialMatched; }
    void SetDefinitions(const std::vector<TutorialTriggerDefinition>& definitions) override;
    bool RaiseTrigger(std::string_view triggerId) override;
    bool TryMarkSeen(std::string_view tutorialId) override;
    void DismissPending(std::string_view tutorialId) override;
    void ClearSeenForCurrentPlayer() override;

  private:
    struct Entry
    {
        std::string tutorialId;
        std::string triggerId;
        bool showOnce = true;
        std::int32_t priority = 0;
        std::size_t order = 0;
    };

    std::string CurrentScope() const;
    // Read from the preferences the first time a scope is used, then kept.
    std::set<std::string>& SeenSetOf(const std::string& scope);
    void StoreSeen(const std::string& scope, const std::set<std::string>& seen);
    static std::string PendingText(const std::string& scope, const std::string& tutorialId);

    PlayerIdSource _playerIdSource;
    std::map<std::string, std::vector<Entry>> _definitionsByTrigger;
    std::map<std::string, std::set<std::string>> _seenByScope;
    // "scope|tutorialId".
    std::set<std::string> _pending;
    MatchedEvent _tutorialMatched;
};

} // namespace DIVovoziDozo::Services::Tutorial
