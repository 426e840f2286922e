#include "framework/services/save/JsonLocalSaveProvider.h"

#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <algorithm>
#include <exception>

namespace DIVovoziDozo::Services::Save
{

namespace
{

constexpr const char* kSaveFolder = "DIVovoziDozo/Saves";

void RequireKey(const std::string& key)
{
    if (key.empty())
        throw Engine::Core::ArgumentError("key", "The save key is empty.");
    // A NUL would cut the file name short and name another file.
    if (key.find('\0') != std::string::npos)
        throw Engine::Core::ArgumentError("key", "The save key holds a NUL character.");
}

std::string FullTextOf(std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(Engine::Core::ToEngineError(error));
    }
    catch (const Engine::Core::Error& e)
    {
        return e.FullText();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    catch (...)
    {
        return "unknown error";
    }
}

// Write failures leave as an IOError kind, so callers catch one family whatever the file layer raised.
[[noreturn]] void RethrowAsIOError(const std::string& key, std::exception_ptr error)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const Engine::Core::IOError&)
    {
        throw;
    }
    catch (...)
    {
        throw Engine::Core::IOError(Engine::Core::Format("Failed to save '{0}'.", key), error);
    }
}

} // namespace

JsonLocalSaveProvider::JsonLocalSaveProvider()
    : _saveFolder(Engine::IO::Path::Combine(Engine::IO::Paths::PersistentData(), kSaveFolder))
{
    Engine::IO::Directory::Create(_saveFolder);
}

std::string JsonLocalSaveProvider::PathFor(const std::string& key) const
{
    // Every "/" becomes "_", so no key can reach outside the save folder.
    std::string name = key;
    std::replace(name.begin(), name.end(), '/', '_');
    return Engine::IO::Path::Combine(_saveFolder, name + ".json");
}

SaveBlobPtr JsonLocalSaveProvider::Load(const std::string& key)
{
    RequireKey(key);
    const std::string path = PathFor(key);
    std::lock_guard lock(_lock);
    try
    {
        if (!Engine::IO::File::Exists(path))
            return nullptr;
        SaveBlobPtr blob = SaveBlobSerializer::FromJson(Engine::IO::File::ReadAllText(path));
        if (blob && !SaveBlobFactory::Validate(blob))
            return nullptr;
        return blob;
    }
    catch (...)
    {
        Engine::Core::Log::Error(Engine::Core::Format("[DIVovoziDozo] Failed to load save '{0}': {1}", key,
                                                      FullTextOf(std::current_exception())));
        return nullptr;
    }
}

void JsonLocalSaveProvider::Save(const std::string& key, const SaveBlobPtr& blob)
{
    RequireKey(key);
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    const std::string path = PathFor(key);
    const std::string json = SaveBlobSerializer::ToJson(blob);
    std::lock_guard lock(_lock);
    try
    {
        Engine::IO::File::WriteAllTextAtomic(path, json, true);
    }
    catch (...)
    {
        const std::exception_ptr error = Engine::Core::ToEngineError(std::current_exception());
        Engine::Core::Log::Error(
            Engine::Core::Format("[DIVovoziDozo] Failed to save '{0}': {1}", key, FullTextOf(error)));
        // The caller must learn that nothing was stored: a save that only logs lets every layer above carry on as
        // if the progress were on disk.
        RethrowAsIOError(key, error);
    }
}

} // namespace DIVovoziDozo::Services::Save
