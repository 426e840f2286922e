#pragma once

#include "platform/cloud/RemoteConfig.h"
#include "platform/engine/Task.h"
#include "platform/io/JsonValue.h"

namespace Engine::Cloud
{

// Remote configuration of the embedded cloud: the project's settings, with the overrides whose conditions match
// the attributes given (the callers' attribute records serialised to JSON objects).
class RemoteValues
{
  public:
    // Needs a signed-in player (else RequestFailedError(InvalidToken)). Without project settings the config has no
    // keys (origin Default).
    static World::Task<RemoteConfig> FetchAsync(const IO::JsonValue& userAttributes,
                                                const IO::JsonValue& appAttributes);
};

} // namespace Engine::Cloud
