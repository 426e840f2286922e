/*
 * Links tokens and registration handles to a shared cancel state; a token without a state can
 * never be cancelled, and a handle refers to the state only weakly, so it does not keep it alive.
 */
#include "platform/engine/CancellationToken.h"

#include "platform/core/Errors.h"
#include "platform/engine/detail/CancelState.h"

namespace Engine::World
{

CancellationTokenRegistration::CancellationTokenRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id)
    : _state(std::move(state)), _id(id)
{
}

void CancellationTokenRegistration::Dispose()
{
    auto state = _state.lock();
    _state.reset();
    if (state && _id != 0)
        state->Unregister(_id);
    _id = 0;
}

bool CancellationToken::IsCancellationRequested() const
{
    return _state && _state->IsCancellationRequested();
}

CancellationTokenRegistration CancellationToken::Register(std::function<void()> callback) const
{
    if (!_state)
        return {};
    std::uint64_t id = _state->Register(std::move(callback));
    // Id 0 means there is no registration to remove, so the caller gets an empty handle whose
    // Dispose does nothing.
    if (id == 0)
        return {};
    return CancellationTokenRegistration(_state, id);
}

void CancellationToken::ThrowIfCancellationRequested() const
{
    if (IsCancellationRequested())
        throw Core::OperationCanceledError();
}

} // namespace Engine::World
