/*
 * Throws the one error that SetResult, SetException and SetCanceled share when the task is already
 * final.
 */
#include "platform/engine/TaskCompletionSource.h"

#include "platform/core/Errors.h"

namespace Engine::World::detail
{

void ThrowAlreadyCompleted()
{
    throw Core::InvalidOperationError(
        "An attempt was made to transition a task to a final state when it had already completed.");
}

} // namespace Engine::World::detail
