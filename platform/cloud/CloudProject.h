#pragma once

#include "platform/cloud/FunctionRequest.h"

#include <string>

namespace Engine::Cloud
{

// The service-side set-up of the embedded cloud, as a project dashboard would hold it: the server functions,
// the economy configuration and the remote configuration. The game's server host fills it in.
class CloudProject
{
  public:
    static void RegisterFunction(const std::string& name, FunctionHandler handler);
    static void UnregisterFunction(const std::string& name);
    static bool HasFunction(const std::string& name);

    // Economy configuration JSON:
    // {"currencies":[{"id","name","initial"}], "inventoryItems":[{"id","name","customData":{...}}],
    //  "virtualPurchases":[{"id","name","costs":[{"id","amount"}],"rewards":[...]}],
    //  "realMoneyPurchases":[{"id","name","productId","rewards":[{"id","amount"}]}]}.
    // Malformed text throws InvalidDataError and keeps the previous configuration.
    static void SetEconomyConfiguration(const std::string& jsonText);

    // Remote configuration JSON: {"settings":{key: value}, "overrides":[{"conditions":{"user":{..},"app":{..}},
    // "settings":{..}}]}; an override applies when every condition equals the fetched attribute, later ones win.
    // Malformed text throws InvalidDataError and keeps the previous configuration.
    static void SetRemoteConfiguration(const std::string& jsonText);

    // Drops functions and configurations.
    static void Clear();
};

} // namespace Engine::Cloud
