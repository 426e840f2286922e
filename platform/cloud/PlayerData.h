#pragma once

#include "platform/engine/Task.h"

#include <map>
#include <set>
#include <string>

namespace Engine::Cloud
{

// One stored value of the player's data.
class PlayerDataItem
{
  public:
    PlayerDataItem() = default;
    PlayerDataItem(std::string key, std::string text) : _key(std::move(key)), _text(std::move(text)) {}

    const std::string& Key() const { return _key; }
    // Exactly the stored text.
    const std::string& Text() const { return _text; }

  private:
    std::string _key;
    std::string _text;
};

// The signed-in player's key-value data. Keys are 1..255 characters of [A-Za-z0-9_.-], else
// RequestFailedError(PlayerDataErrorCodes::InvalidKey); not signed in gives RequestFailedError(InvalidToken).
// A player only ever reaches its own data: the session decides whose data a call touches.
class PlayerData
{
  public:
    // Absent keys are left out of the answer.
    static World::Task<std::map<std::string, PlayerDataItem>> LoadAsync(const std::set<std::string>& keys);
    // Inserts or replaces every entry, all or nothing.
    static World::Task<> SaveAsync(const std::map<std::string, std::string>& values);
    // An absent key is fine.
    static World::Task<> DeleteAsync(const std::string& key);

    static constexpr size_t MaxValueBytes = 1024 * 1024;
};

} // namespace Engine::Cloud
