#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Engine::World
{
class SceneObject;
}

namespace DIVovoziDozo::Samples
{

// The sample scene's labels were authored with fixed Italian and English texts; this finds them by their text and
// gives each the key it stands for, so they follow the sample's language.
class SandboxLocalizationBootstrap
{
  public:
    // (authored label text, key), in table order.
    static const std::vector<std::pair<std::string, std::string>>& TextMappings();
    // Blank -> empty; "\r" removed; runs of white space other than line breaks -> one space; trimmed.
    static std::string Normalize(const std::string& text);
    // The key of an authored text (normalised, ignoring case); empty when none.
    static std::string FindKey(const std::string& labelText);
    // Every plain label under the root (inactive ones included) whose text maps to a key gets a SandboxLocalizedText
    // showing that key. Rich-text labels are left alone.
    static void Apply(Engine::World::SceneObject* root);
};

} // namespace DIVovoziDozo::Samples
