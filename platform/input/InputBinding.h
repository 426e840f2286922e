#pragma once

#include <string>

namespace Engine::Input
{

// One binding as the asset describes it. `action` names an action of the same map.
struct InputBinding
{
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    // Control-scheme groups, ';'-separated.
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;
};

} // namespace Engine::Input
