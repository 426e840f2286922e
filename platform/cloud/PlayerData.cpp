/*
 * Stores, reads and deletes the signed-in player's text values in the cloud database. The three
 * operations share one shape: give a failed task when the cloud is not initialized, capture the
 * session token, then schedule work that checks the input, resolves the token to a player and
 * touches the rows of that player in the current environment. Bad keys and oversized values
 * therefore surface through the task, ahead of any session error.
 */
#include "platform/cloud/PlayerData.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/detail/CloudRuntime.h"

#include <algorithm>

namespace Engine::Cloud
{
namespace
{

using detail::CloudRuntime;

// Throws unless the key fits; "save.slot-1" passes, while "save slot" fails on the space and an
// empty key fails on length.
void RequireKey(const std::string& key)
{
    const bool valid = !key.empty() && key.size() <= 255 &&
                       std::all_of(key.begin(), key.end(),
                                   [](char c)
                                   {
                                       // Spelled-out ASCII ranges keep the answer independent of
                                       // the locale; a byte of a multi-byte UTF-8 character
                                       // matches none of them.
                                       return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                              (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
                                   });
    if (!valid)
        throw RequestFailedError(PlayerDataErrorCodes::InvalidKey,
                                 "Keys are 1 to 255 characters of letters, digits, '_', '.' and '-'.");
}

} // namespace

World::Task<std::map<std::string, PlayerDataItem>> PlayerData::LoadAsync(const std::set<std::string>& keys)
{
    using Result = std::map<std::string, PlayerDataItem>;
    if (auto failed = CloudRuntime::NotInitialized<Result>())
        return *failed;
    // Taken at the time of the call, so a later change of session does not alter whose data the
    // scheduled work reads.
    const std::string token = CloudRuntime::Instance().CurrentSession().token;
    return CloudRuntime::Instance().Schedule<Result>(
        CloudOperation::PlayerDataLoad,
        [keys, token]
        {
            // An empty set passes and loads nothing: the answer is an empty map, not every stored
            // key.
            for (const auto& key : keys)
                RequireKey(key);
            CloudRuntime& runtime = CloudRuntime::Instance();
            const std::string player = runtime.AuthorisedPlayer(token);
            Result items;
            // The map is a temporary owned by this loop, so each text can be moved out; the key is
            // const and is copied.
            for (auto& [key, text] : runtime.Database().LoadData(runtime.Environment(), player, keys))
                items.emplace(key, PlayerDataItem(key, std::move(text)));
            return items;
        });
}

World::Task<> PlayerData::SaveAsync(const std::map<std::string, std::string>& values)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    const std::string token = CloudRuntime::Instance().CurrentSession().token;
    return CloudRuntime::Instance().Schedule<void>(
        CloudOperation::PlayerDataSave,
        [values, token]
        {
            // Every entry is checked before the first write, so one bad entry leaves the stored
            // data untouched.
            for (const auto& [key, text] : values)
            {
                RequireKey(key);
                // The limit counts bytes, not characters, and is inclusive: a text of 1048576
                // bytes is accepted, one of 1048577 is refused.
                if (text.size() > MaxValueBytes)
                    throw RequestFailedError(PlayerDataErrorCodes::ValueTooLarge,
                                             "The value of '" + key + "' is too large.");
            }
            CloudRuntime& runtime = CloudRuntime::Instance();
            const std::string player = runtime.AuthorisedPlayer(token);
            // One call for the whole map, because the database writes it in a single transaction.
            runtime.Database().SaveData(runtime.Environment(), player, values);
        });
}

World::Task<> PlayerData::DeleteAsync(const std::string& key)
{
    if (auto failed = CloudRuntime::NotInitialized<void>())
        return *failed;
    const std::string token = CloudRuntime::Instance().CurrentSession().token;
    return CloudRuntime::Instance().Schedule<void>(CloudOperation::PlayerDataDelete,
                                                   [key, token]
                                                   {
                                                       RequireKey(key);
                                                       CloudRuntime& runtime = CloudRuntime::Instance();
                                                       const std::string player = runtime.AuthorisedPlayer(token);
                                                       runtime.Database().DeleteData(runtime.Environment(), player,
                                                                                     key);
                                                   });
}

} // namespace Engine::Cloud
