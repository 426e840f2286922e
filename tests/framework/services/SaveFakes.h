/*
 * Two save providers held in memory, one for the device and one for the cloud, let a test seed
 * blobs, count calls and dictate failures. Both keep shared blob pointers in a map by key, so a
 * test can check by pointer that the very object it made was stored. The cloud one answers within
 * the call or queues its answers until Release(), which shows a service's state while a push is in
 * flight.
 */
#pragma once

#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "platform/core/Errors.h"
#include "platform/engine/TaskCompletionSource.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace DIVovoziDozo::Testing
{

using Services::Save::SaveBlobPtr;

// The device copy in memory, counting calls; refuses an empty key as the file provider does.
class MemoryLocalProvider : public Services::Save::ILocalSaveProvider
{
  public:
    SaveBlobPtr Load(const std::string& key) override
    {
        if (key.empty())
            throw Engine::Core::ArgumentError("key", "The save key is empty.");
        // Counted after the key check, so a refused empty key leaves the counter as it was.
        ++loads;
        auto found = store.find(key);
        return found == store.end() ? nullptr : found->second;
    }

    void Save(const std::string& key, const SaveBlobPtr& blob) override
    {
        if (key.empty())
            throw Engine::Core::ArgumentError("key", "The save key is empty.");
        ++saves;
        trace.push_back("local:" + key);
        // As the file provider reports a write it could not make; the stored copy stays.
        if (failWrites)
            throw Engine::Core::IOError("device write failed");
        store[key] = blob;
    }

    std::map<std::string, SaveBlobPtr> store;
    bool failWrites = false;
    int loads = 0;
    int saves = 0;
    std::vector<std::string> trace;
};

// A cloud copy in memory that counts calls and answers as told: accept, refuse, fail or cancel; answers can be held
// back until Release().
class CountingCloudProvider : public Services::Save::ICloudSaveProvider
{
  public:
    enum class Outcome
    {
        Accept,
        Refuse,
        Throw,
        Cancel
    };

    Engine::World::Task<SaveBlobPtr> LoadAsync(std::string key, Engine::World::CancellationToken token) override
    {
        ++loads;
        // Loads react to Throw alone: with Refuse or Cancel they answer as with Accept. The fault
        // comes back at once, even while answers are held.
        if (loadOutcome == Outcome::Throw)
            return Engine::World::Task<SaveBlobPtr>::FromException(Engine::Core::IOError("cloud read failed"));
        auto found = store.find(key);
        // Looked up at the time of the call, so a held load answers with what was stored then,
        // whatever changes before Release().
        SaveBlobPtr blob = found == store.end() ? nullptr : found->second;
        if (!holdAnswers)
            return Engine::World::Task<SaveBlobPtr>::FromResult(blob);
        Engine::World::TaskCompletionSource<SaveBlobPtr> source;
        held.push_back([source, blob] { source.TrySetResult(blob); });
        return source.Task();
    }

    Engine::World::Task<bool> SaveAsync(std::string key, SaveBlobPtr blob,
                                        Engine::World::CancellationToken token) override
    {
        ++saves;
        trace.push_back("cloud:" + key);
        Engine::World::TaskCompletionSource<bool> source;
        // Reads saveOutcome when it runs, so a held push follows the outcome set at Release(), and
        // the store stays unchanged until then.
        auto answer = [this, source, key, blob]
        {
            switch (saveOutcome)
            {
            case Outcome::Accept:
                store[key] = blob;
                source.TrySetResult(true);
                break;
            case Outcome::Refuse:
                source.TrySetResult(false);
                break;
            case Outcome::Throw:
                source.TrySetException(Engine::Core::IOError("cloud write failed"));
                break;
            case Outcome::Cancel:
                source.TrySetCanceled();
                break;
            }
        };
        if (holdAnswers)
            held.push_back(answer);
        else
            answer();
        return source.Task();
    }

    std::string CurrentPlayerId() const override { return playerId; }

    // Answers every held call, in call order.
    void Release()
    {
        // The queue is emptied before answering, because an answer may lead to a new call that
        // queues its own; that one waits for the next Release() instead of growing the vector
        // being walked.
        auto calls = std::move(held);
        held.clear();
        for (auto& call : calls)
            call();
    }

    std::map<std::string, SaveBlobPtr> store;
    // Merely reported: one store serves whatever player is set, so a test that switches players
    // must swap the data itself.
    std::string playerId = "player-a";
    Outcome saveOutcome = Outcome::Accept;
    Outcome loadOutcome = Outcome::Accept;
    bool holdAnswers = false;
    int loads = 0;
    int saves = 0;
    std::vector<std::string> trace;
    std::vector<std::function<void()>> held;
};

} // namespace DIVovoziDozo::Testing
