#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/assets/TextAsset.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine::Assets
{

// Assets by name under assets/Resources: `path` is relative, '/'-separated, without extension, spaces allowed;
// the exact name is tried first, then an ASCII case-insensitive match. Every load of a path gives the same instance.
// A missing file or an asset of another type gives none without an error. Authored assets are JSON files
// {"$type": full type name, field: value, ...}; a malformed file or field is logged with the file and field names
// and keeps the constructor defaults.
class Resources
{
  public:
    template <class T> static AssetRef<T> Load(std::string_view path)
    {
        if constexpr (std::is_base_of_v<TextAsset, T>)
        {
            return AssetRef<T>(dynamic_cast<T*>(LoadText(path)));
        }
        else
        {
            return AssetRef<T>(dynamic_cast<T*>(LoadAsset(
                path, typeid(T), [](const Asset& asset) { return dynamic_cast<const T*>(&asset) != nullptr; })));
        }
    }

    using Matcher = std::function<bool(const Asset&)>;
    // The asset at `path` when it passes `matches`; `requested` is made with defaults when the file is malformed.
    static Asset* LoadAsset(std::string_view path, std::type_index requested, const Matcher& matches);
    static TextAsset* LoadText(std::string_view path);

    // Other file kinds (textures, audio clips, fonts): Load<T> of exactly this type reads files with these extensions.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& file)>;
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    // Assets that exist without a file (the white texture, default fonts): made on first load, then cached.
    static void RegisterBuiltIn(std::string path, std::function<std::shared_ptr<Asset>()> make);

    // "" restores the default QLX_ASSETS_DIR/Resources.
    static void SetRoot(std::string dir);
    static std::string Root();
    // Forgets the file index and every asset (AssetRegistry::ResetForTests); loaders and built-in makers stay.
    static void ResetForTests();
};

} // namespace Engine::Assets
