#pragma once

#include "platform/cloud/Cloud.h"
#include "platform/cloud/detail/CloudDatabase.h"
#include "platform/cloud/detail/FaultDecisions.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskCompletionSource.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::Cloud::detail
{

// The process side of the embedded cloud: its state, the signed-in session and the delivery of answers.
class CloudRuntime
{
  public:
    static CloudRuntime& Instance();

    bool IsInitialized();
    // The open database of an initialized cloud, else CloudNotInitializedError.
    CloudDatabase& Database();
    std::string Environment();

    // The signed-in session (empty token while signed out). The token is a secret: never logged.
    struct Session
    {
        bool signedIn = false;
        std::string playerId;
        std::string token;
    };
    Session CurrentSession();
    void SetSession(Session session);

    // The player the token authorises, else RequestFailedError(InvalidToken).
    std::string AuthorisedPlayer(const std::string& token);

    // Runs `work` on the main thread at the earliest on the next frame (later with a latency) and completes the
    // task with its result or error, unless the faults drop or fail the call. A cloud reset in between drops it.
    template <class T, class Work> World::Task<T> Schedule(const std::string& operation, Work work)
    {
        World::TaskCompletionSource<T> source;
        const CallPlan plan = PlanCall(operation);
        const uint64_t generation = Generation();
        if (plan.timeoutSeconds > 0)
            Deliver(plan.timeoutSeconds,
                    [this, source, generation]() mutable
                    {
                        if (generation == Generation())
                            source.TrySetException(TimeoutError());
                    });
        if (plan.neverAnswers)
        {
            KeepUnanswered(std::make_shared<World::TaskCompletionSource<T>>(source));
            return source.Task();
        }
        Deliver(plan.latencySeconds,
                [this, source, operation, generation, work = std::move(work)]() mutable
                {
                    if (generation != Generation())
                        return;
                    try
                    {
                        const DeliveryPlan delivery = PlanDelivery(operation);
                        if (delivery.failure)
                            std::rethrow_exception(delivery.failure);
                        if constexpr (std::is_void_v<T>)
                        {
                            work();
                            if (delivery.answerLost)
                                KeepUnanswered(std::make_shared<World::TaskCompletionSource<T>>(source));
                            else
                                source.TrySetResult();
                        }
                        else
                        {
                            T value = work();
                            if (delivery.answerLost)
                                KeepUnanswered(std::make_shared<World::TaskCompletionSource<T>>(source));
                            else
                                source.TrySetResult(std::move(value));
                        }
                    }
                    catch (...)
                    {
                        source.TrySetException(std::current_exception());
                    }
                });
        return source.Task();
    }

    // A task already faulted with CloudNotInitializedError when the cloud is not initialized.
    template <class T> static std::optional<World::Task<T>> NotInitialized()
    {
        if (Instance().IsInitialized())
            return std::nullopt;
        return World::Task<T>::FromException(NotInitializedError());
    }

    World::Task<> Initialize(const InitializationOptions& options);
    CloudState State();
    void SetDatabasePath(std::string path);
    void Reset();

    static int64_t NowMilliseconds();
    static std::exception_ptr NotInitializedError();
    static std::exception_ptr TimeoutError();

  private:
    CloudRuntime() = default;

    uint64_t Generation();
    World::Task<> Finish(World::Task<std::shared_ptr<CloudDatabase>> start, std::string environment,
                         uint64_t generation);
    void Deliver(double latencySeconds, std::function<void()> fn);
    void KeepUnanswered(std::shared_ptr<void> source);

    std::recursive_mutex _mutex;
    CloudState _state = CloudState::Uninitialized;
    std::string _environment;
    std::string _databasePath;
    std::optional<World::Task<>> _initialization;
    std::shared_ptr<CloudDatabase> _database;
    Session _session;
    uint64_t _generation = 1;
    std::vector<std::shared_ptr<void>> _unanswered;
};

} // namespace Engine::Cloud::detail
