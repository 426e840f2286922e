#pragma once

#include "platform/core/Log.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskCompletionSource.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::L10n
{

enum class OperationStatus
{
    None,
    Succeeded,
    Failed,
};

// An asynchronous answer of the localisation package: done flag, status, error, completion callbacks and
// co_await (through a task, so an awaiter that is not done resumes through the main-thread queue). Copies share
// one operation. Main thread only.
template <class T> class Operation
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  public:
    using Callback = std::function<void(const Operation&)>;

    Operation() : _state(std::make_shared<State>()) {}

    bool IsValid() const { return _state != nullptr; }
    bool IsDone() const { return _state->status != OperationStatus::None; }
    OperationStatus Status() const { return _state->status; }
    // The value (default before success).
    template <class U = T>
    requires(!std::is_void_v<U>) const U& Result() const { return _state->result; }
    std::exception_ptr Exception() const { return _state->error; }
    // The failure's message ("" unless failed).
    const std::string& Error() const { return _state->errorText; }

    // Runs at once when already done, else at completion, in the order added.
    void Completed(Callback callback) const
    {
        if (!callback)
        {
            return;
        }
        if (IsDone())
        {
            callback(*this);
            return;
        }
        _state->callbacks.push_back(std::move(callback));
    }

    World::Task<T> Task() const { return _state->source.Task(); }
    auto operator co_await() const { return Task().operator co_await(); }

    // Producer side.
    template <class... U> void Succeed(U&&... value) const
    {
        if (IsDone())
        {
            return;
        }
        if constexpr (!std::is_void_v<T>)
        {
            _state->result = Stored(std::forward<U>(value)...);
            _state->status = OperationStatus::Succeeded;
            _state->source.TrySetResult(_state->result);
        }
        else
        {
            _state->status = OperationStatus::Succeeded;
            _state->source.TrySetResult();
        }
        Finish();
    }
    void Fail(std::exception_ptr error, std::string message) const
    {
        if (IsDone())
        {
            return;
        }
        _state->status = OperationStatus::Failed;
        _state->error = error;
        _state->errorText = std::move(message);
        _state->source.TrySetException(error);
        Finish();
    }

    friend bool operator==(const Operation& a, const Operation& b) { return a._state == b._state; }

  private:
    struct State
    {
        OperationStatus status = OperationStatus::None;
        Stored result{};
        std::exception_ptr error;
        std::string errorText;
        std::vector<Callback> callbacks;
        World::TaskCompletionSource<T> source;
    };

    void Finish() const
    {
        auto callbacks = std::move(_state->callbacks);
        _state->callbacks.clear();
        for (auto& callback : callbacks)
        {
            // One failing callback must not keep the others from their answer.
            try
            {
                callback(*this);
            }
            catch (const std::exception& e)
            {
                Core::Log::Exception(e);
            }
        }
    }

    std::shared_ptr<State> _state;
};

} // namespace Engine::L10n
