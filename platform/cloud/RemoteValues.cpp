/*
 * Builds the configuration a player sees from the project's settings and its conditional
 * overrides. A fetch checks the session, copies the base settings and lays each matching override
 * over the copy in order, so the project's own data stays unchanged between fetches.
 */
#include "platform/cloud/RemoteValues.h"

#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/detail/CloudRuntime.h"
#include "platform/cloud/detail/ProjectState.h"

namespace Engine::Cloud
{
namespace
{

// Every condition names an attribute the caller sent with an equal value.
bool ConditionsHold(const IO::JsonValue& conditions, const IO::JsonValue& attributes)
{
    // A rule without conditions applies to everyone; an empty object does too, as the loop finds
    // nothing to refuse.
    if (conditions.IsNull())
        return true;
    for (const auto& [key, expected] : conditions.Members())
    {
        // Attributes that are not an object count as having no entries, so any named condition
        // fails.
        const IO::JsonValue* actual = attributes.IsObject() ? attributes.Find(key) : nullptr;
        if (!actual || !(*actual == expected))
            return false;
    }
    return true;
}

} // namespace

World::Task<RemoteConfig> RemoteValues::FetchAsync(const IO::JsonValue& userAttributes,
                                                   const IO::JsonValue& appAttributes)
{
    using detail::CloudRuntime;
    if (auto failed = CloudRuntime::NotInitialized<RemoteConfig>())
        return *failed;
    const std::string token = CloudRuntime::Instance().CurrentSession().token;
    return CloudRuntime::Instance().Schedule<RemoteConfig>(
        CloudOperation::RemoteConfigFetch,
        [userAttributes, appAttributes, token]
        {
            // Called only for its check of the session; the player's id plays no part in the
            // settings.
            CloudRuntime::Instance().AuthorisedPlayer(token);
            const auto data = detail::ProjectState::Instance().Remote();
            if (!data)
                return RemoteConfig();
            IO::JsonValue settings = data->settings;
            // Both condition sets must hold. Later rules win: with a base speed of 1 and two
            // matching overrides setting 2 and then 3, the config holds 3. Keys an override does
            // not name keep their earlier value.
            for (const auto& rule : data->overrides)
                if (ConditionsHold(rule.userConditions, userAttributes) &&
                    ConditionsHold(rule.appConditions, appAttributes))
                    for (const auto& [key, value] : rule.settings.Members())
                        settings.Set(key, value);
            return RemoteConfig(ConfigOrigin::Remote, std::move(settings));
        });
}

} // namespace Engine::Cloud
