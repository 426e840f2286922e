#include "platform/audio/EventReference.h"

#include "platform/audio/detail/MiddlewareState.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

namespace Engine::Audio
{

std::string EventReference::ToString() const
{
    return Path.empty() ? "{" + Guid + "}" : Path;
}

EventReference EventReference::Find(const std::string& path)
{
    if (detail::EventEntry* entry = detail::FindEventByPath(path))
        return {entry->Def->Guid, path};
    // Not loaded: look through the bank files, as an authoring tool's event list would.
    const std::string folder = detail::EffectiveBankFolder();
    try
    {
        if (IO::Directory::Exists(folder))
            for (const std::string& file : IO::Directory::GetFiles(folder, "*.json"))
            {
                detail::BankManifest manifest;
                std::string error;
                if (!detail::ParseBankManifest(IO::File::ReadAllText(file), IO::Path::GetFileNameWithoutExtension(file),
                                               folder, manifest, error))
                    continue;
                for (const auto& e : manifest.Events)
                    if (e.Def->Path == path)
                        return {e.Def->Guid, path};
            }
    }
    catch (const std::exception&)
    {
        // An unreadable folder leaves the reference with its path only.
    }
    return {"", path};
}

} // namespace Engine::Audio
