/*
 * Holds at most one profile with its seed and one config in process-wide state until a consumer
 * takes them. Set copies on the way in and the consume calls copy on the way out, so producer and
 * consumer never share an object.
 */
#include "game/board/RuntimeLevelConfigStore.h"

#include <utility>

namespace QLX::Runtime
{

namespace
{

struct StoreState
{
    // The type may stay incomplete here because shared_ptr remembers the deleter from where the
    // copy was made.
    std::shared_ptr<const LevelGenProfile> profile;
    int32_t seed = 0;
    bool hasData = false;
    std::shared_ptr<const LevelRuntimeConfig> runtimeConfig;
    bool hasRuntimeConfig = false;
};

StoreState& State()
{
    static StoreState state;
    return state;
}

} // namespace

void RuntimeLevelConfigStore::ParkProfile(std::shared_ptr<const LevelGenProfile> profile, int32_t seed)
{
    StoreState& state = State();
    state.runtimeConfig.reset();
    state.hasRuntimeConfig = false;
    state.profile = std::move(profile);
    state.seed = seed;
    state.hasData = true;
}

bool RuntimeLevelConfigStore::TakeProfile(std::shared_ptr<const LevelGenProfile>& profile, int32_t& seed)
{
    StoreState& state = State();
    // Leaves the outputs untouched on failure; TryConsume has already cleared them.
    if (!state.hasData || !state.profile)
    {
        return false;
    }
    profile = std::move(state.profile);
    seed = state.seed;
    state.profile.reset();
    state.hasData = false;
    return true;
}

void RuntimeLevelConfigStore::Set(const LevelRuntimeConfig* config)
{
    if (config == nullptr)
    {
        return;
    }
    StoreState& state = State();
    state.runtimeConfig = std::make_shared<const LevelRuntimeConfig>(*config);
    state.hasRuntimeConfig = true;
}

bool RuntimeLevelConfigStore::TryConsumeRuntime(std::shared_ptr<LevelRuntimeConfig>& config)
{
    config.reset();
    StoreState& state = State();
    if (!state.hasRuntimeConfig || !state.runtimeConfig)
    {
        return false;
    }
    // The stored config is const, so the consumer gets a copy it can modify.
    config = std::make_shared<LevelRuntimeConfig>(*state.runtimeConfig);
    state.runtimeConfig.reset();
    state.hasRuntimeConfig = false;
    return true;
}

void RuntimeLevelConfigStore::ResetState()
{
    State() = StoreState{};
}

} // namespace QLX::Runtime
