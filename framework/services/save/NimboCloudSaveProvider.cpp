/*
 * Reads, writes and deletes save blobs as JSON text in the cloud player's key-value data. The
 * constructor fixes the platform entry and its prefix, and BuildCloudKey turns each save key into
 * the same cloud key for all three requests. Each request checks its arguments and the token,
 * awaits the cloud inside a try block, and decides the outcome afterwards from the recorded
 * failure text. A failed load throws, so it cannot pass for a missing copy, while a failed save or
 * delete gives false.
 */
#include "framework/services/save/NimboCloudSaveProvider.h"

#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/CloudSaveUnavailableError.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/cloud/Auth.h"
#include "platform/cloud/PlayerData.h"
#include "platform/core/Demangle.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Hash128.h"
#include "platform/io/Hex.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <typeinfo>

namespace DIVovoziDozo::Services::Save
{

namespace
{

using Engine::Core::Log;
using Engine::World::CancellationToken;
using Engine::World::Task;

constexpr std::size_t kMaxCloudKeyLength = 64;

std::string Normalize(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

void RequireKey(const std::string& key)
{
    if (key.empty())
        throw Engine::Core::ArgumentError("key", "The save key is empty.");
}

// " error=<type> msg=<message>" of the caught error.
std::string DescribeCurrentError()
{
    // Must run inside a catch handler: a bare throw with no current exception ends the program.
    // The text is non-empty in every branch, and the requests rely on that to tell failure from
    // success.
    try
    {
        throw;
    }
    catch (const Engine::Core::Error& e)
    {
        return " error=" + e.TypeName() + " msg=" + e.Message();
    }
    catch (const std::exception& e)
    {
        return " error=" + Engine::Core::ShortTypeName(typeid(e)) + " msg=" + e.what();
    }
    catch (...)
    {
        return " error=unknown msg=";
    }
}

} // namespace

NimboCloudSaveProvider::NimboCloudSaveProvider(const CloudSaveSettings* settings)
{
    if (settings == nullptr)
        throw Engine::Core::ArgumentNullError("settings");
    // The entry is copied and the settings pointer is not kept, so the settings need not outlive
    // the provider, and later edits to them have no effect here.
    _platformConfig = settings->ResolveCurrentPlatform();
    _keyPrefix = _platformConfig.keyPrefix;
    _normalizedPrefix = Normalize(_keyPrefix);
}

std::string NimboCloudSaveProvider::BuildCloudKey(const std::string& key) const
{
    // The separator belongs to the head, so an empty prefix adds no leading "_". The prefix "a/b"
    // and the key "c/d" give "a_b_c_d".
    const std::string head = _normalizedPrefix.empty() ? std::string() : _normalizedPrefix + "_";
    const std::string full = head + Normalize(key);
    // The limit is measured in bytes, so a key with non-ASCII letters reaches it with fewer than
    // 64 characters.
    if (full.size() <= kMaxCloudKeyLength)
        return full;
    // Lower-case hex of XXH3-128 over the UTF-8 bytes of the whole key: fixed once, because keys shortened with
    // another hash or case would never be found again.
    const std::string hash = Engine::IO::Hex::Lower(Engine::IO::Hash128(full));
    std::string cloudKey = head + hash;
    // The hash takes 32 characters, so a head of up to 32 still fits, 32 + 32 being 64; a head of
    // 33 leaves the hash alone. The hash covers the prefix too, so the prefix still shapes the key
    // when the head is dropped.
    if (cloudKey.size() > kMaxCloudKeyLength)
        cloudKey = hash;
    Log::Info("[SAVEDATA] CloudKey shortened original=" + full + " key=" + cloudKey);
    return cloudKey;
}

std::string NimboCloudSaveProvider::CurrentPlayerId() const
{
    return Engine::Cloud::Auth::PlayerId();
}

Task<SaveBlobPtr> NimboCloudSaveProvider::LoadAsync(std::string key, CancellationToken token)
{
    RequireKey(key);
    // Outside the try block, so a cancelled token surfaces as cancellation and not as
    // CloudSaveUnavailableError.
    token.ThrowIfCancellationRequested();
    const std::string cloudKey = BuildCloudKey(key);
    Log::Info("[SAVEDATA] CloudLoad start key=" + cloudKey);
    std::string text;
    bool found = false;
    std::string failure;
    std::exception_ptr error;
    try
    {
        // Built outside the await: the compiler mishandles initializer lists inside an awaited expression.
        std::set<std::string> keys;
        keys.insert(cloudKey);
        auto items = co_await Engine::Cloud::PlayerData::LoadAsync(keys);
        if (auto item = items.find(cloudKey); item != items.end())
        {
            // Kept apart from the text, so that an absent entry and an entry with empty text are
            // logged differently, though both give null.
            found = true;
            text = item->second.Text();
        }
    }
    catch (...)
    {
        failure = DescribeCurrentError();
        // Kept to travel as the inner error of the exception thrown below.
        error = std::current_exception();
    }
    if (!failure.empty())
    {
        Log::Warning("[SAVEDATA] CloudLoad failed key=" + cloudKey + failure);
        // Unread is not "absent": a caller that took it for no copy would push an older device copy over it.
        throw CloudSaveUnavailableError("The cloud copy of '" + key + "' could not be read.", error);
    }
    if (!found)
    {
        Log::Info("[SAVEDATA] CloudLoad miss key=" + cloudKey);
        co_return nullptr;
    }
    if (text.empty())
    {
        Log::Info("[SAVEDATA] CloudLoad empty key=" + cloudKey);
        co_return nullptr;
    }
    SaveBlobPtr blob;
    try
    {
        blob = SaveBlobSerializer::FromJson(text);
    }
    catch (...)
    {
        // The request itself succeeded, so text that does not parse counts as no copy and not as
        // an unavailable cloud.
        Log::Warning("[SAVEDATA] CloudLoad failed key=" + cloudKey + DescribeCurrentError());
        co_return nullptr;
    }
    // A damaged copy reads as absent and stays until the next good save overwrites it.
    if (blob && !SaveBlobFactory::Validate(blob))
        co_return nullptr;
    Log::Info("[SAVEDATA] CloudLoad ok key=" + cloudKey);
    co_return blob;
}

Task<bool> NimboCloudSaveProvider::SaveAsync(std::string key, SaveBlobPtr blob, CancellationToken token)
{
    RequireKey(key);
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    token.ThrowIfCancellationRequested();
    const std::string cloudKey = BuildCloudKey(key);
    // Serialised outside the try block: an error here faults the task, while a failed request
    // gives false.
    const std::string json = SaveBlobSerializer::ToJson(blob);
    Log::Info("[SAVEDATA] CloudSave start key=" + cloudKey);
    std::string failure;
    try
    {
        std::map<std::string, std::string> values;
        values.emplace(cloudKey, json);
        co_await Engine::Cloud::PlayerData::SaveAsync(values);
    }
    catch (...)
    {
        // The exception goes no further than its text, so callers learn of a failed request only
        // through the false result.
        failure = DescribeCurrentError();
    }
    if (!failure.empty())
    {
        Log::Warning("[SAVEDATA] CloudSave failed key=" + cloudKey + failure);
        co_return false;
    }
    Log::Info("[SAVEDATA] CloudSave ok key=" + cloudKey);
    co_return true;
}

// Not part of ICloudSaveProvider, so a caller needs this concrete type to delete a cloud copy.
Task<bool> NimboCloudSaveProvider::DeleteAsync(std::string key, CancellationToken token)
{
    RequireKey(key);
    token.ThrowIfCancellationRequested();
    const std::string cloudKey = BuildCloudKey(key);
    Log::Info("[SAVEDATA] CloudDelete start key=" + cloudKey);
    std::string failure;
    try
    {
        co_await Engine::Cloud::PlayerData::DeleteAsync(cloudKey);
    }
    catch (...)
    {
        failure = DescribeCurrentError();
    }
    if (!failure.empty())
    {
        Log::Warning("[SAVEDATA] CloudDelete failed key=" + cloudKey + failure);
        co_return false;
    }
    Log::Info("[SAVEDATA] CloudDelete ok key=" + cloudKey);
    co_return true;
}

} // namespace DIVovoziDozo::Services::Save
