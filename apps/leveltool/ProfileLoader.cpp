#include "apps/leveltool/ProfileLoader.h"

#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

namespace QLX::LevelTool
{

std::unique_ptr<Runtime::LevelGenProfile> ProfileLoader::Load(const std::string& profile)
{
    using Engine::Assets::Resources;
    using Engine::IO::Path;
    const bool isFile = Engine::IO::File::Exists(profile);
    const std::string root = Resources::Root();
    // A profile file outside assets/Resources is read by the same asset loader, rooted at its folder.
    if (isFile)
        Resources::SetRoot(Path::GetDirectoryName(Path::GetFullPath(profile)));
    const Engine::Assets::AssetRef<Runtime::LevelGenProfile> loaded =
        Resources::Load<Runtime::LevelGenProfile>(isFile ? Path::GetFileNameWithoutExtension(profile) : profile);
    // Copied before the root goes back, which drops the assets loaded under the other root.
    std::unique_ptr<Runtime::LevelGenProfile> copy =
        loaded ? std::make_unique<Runtime::LevelGenProfile>(*loaded) : nullptr;
    if (isFile)
        Resources::SetRoot(root);
    if (!copy)
        throw Engine::Core::FileNotFoundError("No generator profile at '" + profile + "'.");
    return copy;
}

} // namespace QLX::LevelTool
