#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace QLX::Runtime
{

// Per-environment look of the library (materials and layout overrides) and the table that turns an environment
// number into its id. Environment ids are trimmed and compared ignoring case.
class LibraryEnvironmentCatalog
{
  public:
    // Shelf materials per environment.
    static constexpr int32_t MaxShelves = 10;
    static constexpr std::array<std::string_view, 25> EnvIdByIndex = {
        "Env_Base",     "Env_Flower",    "Env_Pizza", "Env_Ghiaccio", "Env_Scienziato",
        "Env_Dolci",    "Env_Spettrale", "Env_Notte", "Env_Drago",    "Env_Quadrifogli",
        "Env_Gnomi",    "Env_Mare",      "Env_Scifi", "Env_Strega",   "Env_Acquario",
        "Env_Pirati",   "Env_Neve",      "Env_Robot", "Env_Grecia",   "Env_Vampiri",
        "Env_Orologio", "Env_Cowboy",    "Env_Circo", "Env_Pittori",  "Env_Nuvole",
    };

    // "" for a blank id; otherwise the trimmed id, except that a number from 0 to 24 (not starting with "Env_")
    // becomes the id of that number. Other numbers and ids stay as trimmed.
    static std::string NormalizeEnvId(std::string_view envId);
};

} // namespace QLX::Runtime
