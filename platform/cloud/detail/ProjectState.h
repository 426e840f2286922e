/*
 * Defines the project configuration and the single shared object that holds it. Economy and remote
 * data are handed out as pointers to const, so a reader keeps a consistent version even if the
 * pointer here is replaced.
 */
#pragma once

#include "platform/cloud/Economy.h"
#include "platform/cloud/FunctionRequest.h"
#include "platform/io/JsonValue.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Cloud::detail
{

struct EconomyConfig
{
    std::vector<CurrencyDefinition> currencies;
    std::vector<InventoryItemDefinition> items;
    std::vector<VirtualPurchaseDefinition> virtualPurchases;
    std::vector<RealMoneyPurchaseDefinition> realMoneyPurchases;
};

struct RemoteOverride
{
    IO::JsonValue userConditions;
    IO::JsonValue appConditions;
    IO::JsonValue settings;
};

struct RemoteConfigData
{
    IO::JsonValue settings;
    std::vector<RemoteOverride> overrides;
};

// What CloudProject holds, shared with the services that read it.
class ProjectState
{
  public:
    static ProjectState& Instance();

    std::optional<FunctionHandler> FindFunction(const std::string& name);
    std::shared_ptr<const EconomyConfig> Economy();
    std::shared_ptr<const RemoteConfigData> Remote();
    int LinkLimit();

    // Code that touches the fields below directly must hold this. It isn't recursive, so don't
    // call the getters above while holding it.
    std::mutex mutex;
    std::map<std::string, FunctionHandler> functions;
    // Null until a configuration is set, so callers of Economy() must check.
    std::shared_ptr<const EconomyConfig> economy;
    std::shared_ptr<const RemoteConfigData> remote;
    int linkLimit = 1;
};

} // namespace Engine::Cloud::detail
