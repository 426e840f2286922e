/*
 * Finds assets by a path relative to a root folder and returns one shared instance for as long as
 * it lives. A request tries built-ins first, then a loader registered for the exact type, and
 * otherwise an authored JSON file; text has its own route. Find turns a path into a file, and the
 * caches map that file to a weak handle, while AssetRegistry owns the instance. A new asset is
 * named, adopted and cached, has its fields read if it is authored, and is enabled last.
 * Built-ins, loaders and caches all sit in one shared State.
 */
#include "platform/assets/Resources.h"

#include "platform/assets/AssetRegistry.h"
#include "platform/assets/detail/AssetFieldReader.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/JsonValue.h"
#include "platform/io/Path.h"

#include <map>
#include <optional>

namespace Engine::Assets
{

namespace
{

using Core::StringComparison;

struct Entry
{
    // Relative to the root, '/'-separated, without the extension, as found on disk.
    std::string name;
    // Path of the file under the root; the file caches use it as their key, so spellings that
    // resolve to the same entry share one instance.
    std::string file;
};

struct LoaderEntry
{
    // Unique in the list, because RegisterLoader replaces the entry of a type it already holds.
    std::type_index type;
    std::vector<std::string> extensions;
    Resources::Loader load;
};

struct State
{
    // Empty selects the default root.
    std::string root;
    // Loaded instances by file (or built-in name); handles so a destroyed asset reads as absent.
    std::map<std::string, AssetRef<Asset>> authored;
    // Kept apart from `authored` so that one .json file can be loaded both as text and as an
    // asset.
    std::map<std::string, AssetRef<Asset>> texts;
    std::map<std::string, AssetRef<Asset>> other;
    // Keyed by the requested path and not by a file, so a change of root leaves these entries
    // alone.
    std::map<std::string, AssetRef<Asset>> builtIns;
    std::vector<LoaderEntry> loaders;
    std::map<std::string, std::function<std::shared_ptr<Asset>()>> builtInMakers;
};

State& Shared()
{
    // Built on first use, so a registration that runs during static initialisation finds it ready.
    static State state;
    return state;
}

std::string DefaultRoot()
{
    return IO::Path::Combine(QLX_ASSETS_DIR, "Resources");
}

bool HasExtension(const std::string& file, const std::vector<std::string>& extensions)
{
    const std::string extension = IO::Path::GetExtension(file);
    for (const auto& wanted : extensions)
    {
        if (Core::Strings::Equals(extension, wanted, StringComparison::OrdinalIgnoreCase))
        {
            return true;
        }
    }
    return false;
}

// Names come from code and authored files: an absolute path or a ".." step could leave the folder, so neither
// names an asset.
bool IsSafeName(std::string_view path)
{
    if (path.empty() || path.front() == '/')
    {
        return false;
    }
    for (const auto& part : Core::Strings::Split(path, '/'))
    {
        if (part.empty() || part == "." || part == "..")
        {
            return false;
        }
    }
    return true;
}

// The entry of `name` (one path step) inside `dir`: exact first, then ASCII case-insensitive, in ordinal order.
std::string MatchStep(const std::vector<std::string>& candidates, std::string_view name, bool stripExtension)
{
    // The whole list is checked for an exact match before case is ignored: with "Icon" and "icon"
    // present, asking for "icon" gives the second even if "Icon" is listed first.
    for (const StringComparison comparison : {StringComparison::Ordinal, StringComparison::OrdinalIgnoreCase})
    {
        for (const auto& candidate : candidates)
        {
            const std::string step =
                stripExtension ? IO::Path::GetFileNameWithoutExtension(candidate) : IO::Path::GetFileName(candidate);
            if (Core::Strings::Equals(step, name, comparison))
            {
                return candidate;
            }
        }
    }
    // Empty means no match; callers test for it.
    return {};
}

// The file for `path` with one of the extensions: the exact name first, then an ASCII case-insensitive match.
std::optional<Entry> Find(std::string_view path, const std::vector<std::string>& extensions)
{
    if (!IsSafeName(path))
    {
        return std::nullopt;
    }
    const std::string root = Resources::Root();
    // The order of the extensions decides between exact names: for text, "notes" picks notes.txt
    // over notes.json. The fallback below goes by the order of the file list instead.
    for (const auto& extension : extensions)
    {
        const std::string file = IO::Path::Combine(root, std::string(path) + extension);
        if (IO::File::Exists(file))
        {
            return Entry{std::string(path), file};
        }
    }
    if (!IO::Directory::Exists(root))
    {
        return std::nullopt;
    }
    const auto steps = Core::Strings::Split(path, '/');
    std::string dir = root;
    std::string name;
    // Walks every step but the last, which names the file. For "ui/icons/gear" it matches "ui" and
    // then "icons" as folders, and if the disk has "UI/Icons" then `name` becomes "UI/Icons/".
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
    {
        dir = MatchStep(IO::Directory::GetDirectories(dir), steps[i], false);
        if (dir.empty())
        {
            return std::nullopt;
        }
        name += IO::Path::GetFileName(dir) + "/";
    }
    std::vector<std::string> files;
    for (auto& file : IO::Directory::GetFiles(dir))
    {
        // Filtered before matching, so a file with the right name but an unwanted extension cannot
        // be picked.
        if (HasExtension(file, extensions))
        {
            files.push_back(std::move(file));
        }
    }
    const std::string file = MatchStep(files, steps.back(), true);
    if (file.empty())
    {
        return std::nullopt;
    }
    return Entry{name + IO::Path::GetFileNameWithoutExtension(file), file};
}

Asset* Cached(const std::map<std::string, AssetRef<Asset>>& cache, const std::string& key)
{
    const auto it = cache.find(key);
    // A handle to a destroyed asset gives null here just like a missing key, so the next load
    // makes a new instance and Adopt overwrites the old entry.
    return it == cache.end() ? nullptr : it->second.Get();
}

// Registers a freshly made asset under `key` and names it.
Asset* Adopt(std::shared_ptr<Asset> asset, std::map<std::string, AssetRef<Asset>>& cache, const std::string& key,
             std::string name)
{
    // Does not enable the asset; the caller does that once the instance is complete.
    asset->SetName(std::move(name));
    Asset* raw = asset.get();
    AssetRegistry::Adopt(std::move(asset));
    cache[key] = AssetRef<Asset>(raw);
    return raw;
}

std::shared_ptr<Asset> MakeDefault(std::type_index type)
{
    const Core::TypeInfo* info = Core::TypeRegistry::Find(type);
    // Null for a type that is not registered, which callers treat as a failed load.
    return info != nullptr ? Core::TypeRegistry::Create<Asset>(*info) : nullptr;
}

Asset* LoadBuiltIn(const std::string& path, const Resources::Matcher& matches)
{
    State& state = Shared();
    Asset* asset = Cached(state.builtIns, path);
    if (asset == nullptr)
    {
        const auto maker = state.builtInMakers.find(path);
        if (maker == state.builtInMakers.end())
        {
            return nullptr;
        }
        std::shared_ptr<Asset> made = maker->second();
        if (made == nullptr)
        {
            return nullptr;
        }
        asset = Adopt(std::move(made), state.builtIns, path, IO::Path::GetFileName(path));
        AssetRegistry::Enable(*asset);
    }
    // A built-in of another type stays cached but gives null, so LoadAsset goes on to look for a
    // file at the same path.
    return matches(*asset) ? asset : nullptr;
}

Asset* LoadWithLoader(std::string_view path, const LoaderEntry& loader, const Resources::Matcher& matches)
{
    State& state = Shared();
    const auto entry = Find(path, loader.extensions);
    if (!entry)
    {
        return nullptr;
    }
    Asset* asset = Cached(state.other, entry->file);
    if (asset == nullptr)
    {
        std::shared_ptr<Asset> made;
        try
        {
            made = loader.load(entry->file);
        }
        catch (const std::exception& error)
        {
            Core::Log::Error("[Resources] '" + entry->file + "' could not be loaded: " + error.what());
            // Nothing is cached on failure, so the next request calls the loader again.
            return nullptr;
        }
        if (made == nullptr)
        {
            return nullptr;
        }
        asset = Adopt(std::move(made), state.other, entry->file, IO::Path::GetFileName(entry->name));
        AssetRegistry::Enable(*asset);
    }
    return matches(*asset) ? asset : nullptr;
}

// Makes the instance an asset file describes: the "$type" when it parses, else the requested type with defaults.
std::shared_ptr<Asset> MakeFromFile(const std::string& file, std::type_index requested, const IO::JsonValue& document,
                                    bool parsed)
{
    // A broken file still yields an asset with default values, provided the requested type can be
    // created.
    if (!parsed)
    {
        return MakeDefault(requested);
    }
    const IO::JsonValue* typeName = document.Find("$type");
    if (typeName == nullptr || !typeName->IsString())
    {
        Core::Log::Error("[Resources] '" + file + "' has no \"$type\"; it is read as " +
                         Core::TypeRegistry::FullNameOf(requested) + ".");
        return MakeDefault(requested);
    }
    const Core::TypeInfo* info = Core::TypeRegistry::Find(typeName->AsString());
    std::shared_ptr<Asset> made = info != nullptr ? Core::TypeRegistry::Create<Asset>(*info) : nullptr;
    if (made == nullptr)
    {
        Core::Log::Error("[Resources] '" + file + "': \"" + typeName->AsString() +
                         "\" is not a registered asset type.");
    }
    // Unlike a missing "$type", an unknown one does not fall back to the requested type: the load
    // gives null.
    return made;
}

Asset* LoadAuthored(std::string_view path, std::type_index requested, const Resources::Matcher& matches)
{
    State& state = Shared();
    const auto entry = Find(path, {".json"});
    if (!entry)
    {
        return nullptr;
    }
    const std::string file = entry->file;
    if (Asset* cached = Cached(state.authored, file))
    {
        // The first load fixes the instance for this file; a request for a type it does not match
        // gives null and does not read the file again.
        return matches(*cached) ? cached : nullptr;
    }
    std::string text;
    try
    {
        text = IO::File::ReadAllText(file);
    }
    catch (const Core::Error& error)
    {
        Core::Log::Error("[Resources] '" + file + "' could not be read: " + error.Message());
        return nullptr;
    }
    IO::JsonValue document;
    std::string parseError;
    // Valid JSON is not enough: a top-level array parses but counts as not parsed, with
    // `parseError` left for the message to fill in.
    const bool parsed = IO::JsonValue::TryParse(text, document, &parseError) && document.IsObject();
    if (!parsed)
    {
        Core::Log::Error("[Resources] '" + file + "' is not a valid asset file (" +
                         (parseError.empty() ? std::string("the top level is not an object") : parseError) +
                         "); the defaults are used.");
    }
    std::shared_ptr<Asset> made = MakeFromFile(file, requested, document, parsed);
    // Checked before adoption, so an instance of the wrong type is dropped without being cached or
    // enabled.
    if (made == nullptr || !matches(*made))
    {
        return nullptr;
    }
    // Cached before its fields are read, so references back to it (cycles) find this instance.
    Asset* asset = Adopt(std::move(made), state.authored, file, IO::Path::GetFileName(entry->name));
    if (parsed)
    {
        if (const Core::FieldList* fields = Core::TypeRegistry::FieldsOf(*asset))
        {
            detail::AssetFieldReader reader(file);
            reader.ReadRecord(document, *fields, fields->Cast(asset), "");
        }
    }
    // Comes after the fields are read, so OnEnable sees the authored values.
    AssetRegistry::Enable(*asset);
    return asset;
}

} // namespace

// A loader for the requested type has the final word: when it gives null, the authored route is
// not tried. The type must be equal, so a loader for a base type is not used for a derived one.
Asset* Resources::LoadAsset(std::string_view path, std::type_index requested, const Matcher& matches)
{
    State& state = Shared();
    if (Asset* builtIn = LoadBuiltIn(std::string(path), matches))
    {
        return builtIn;
    }
    for (const LoaderEntry& loader : state.loaders)
    {
        if (loader.type == requested)
        {
            return LoadWithLoader(path, loader, matches);
        }
    }
    return LoadAuthored(path, requested, matches);
}

TextAsset* Resources::LoadText(std::string_view path)
{
    State& state = Shared();
    const auto entry = Find(path, {".txt", ".csv", ".json"});
    if (!entry)
    {
        return nullptr;
    }
    if (Asset* cached = Cached(state.texts, entry->file))
    {
        // Needs no check, because LoadText alone fills this cache and puts only TextAsset
        // instances in it.
        return static_cast<TextAsset*>(cached);
    }
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes = IO::File::ReadAllBytes(entry->file);
    }
    catch (const Core::Error& error)
    {
        Core::Log::Error("[Resources] '" + entry->file + "' could not be read: " + error.Message());
        return nullptr;
    }
    Asset* asset = Adopt(std::make_shared<TextAsset>(std::move(bytes)), state.texts, entry->file,
                         IO::Path::GetFileName(entry->name));
    AssetRegistry::Enable(*asset);
    return static_cast<TextAsset*>(asset);
}

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader)
{
    State& state = Shared();
    for (auto& entry : state.loaders)
    {
        if (entry.type == type)
        {
            // Replaces the loader for later loads; assets the old one made stay cached.
            entry.extensions = std::move(extensions);
            entry.load = std::move(loader);
            return;
        }
    }
    state.loaders.push_back({type, std::move(extensions), std::move(loader)});
}

void Resources::RegisterBuiltIn(std::string path, std::function<std::shared_ptr<Asset>()> make)
{
    Shared().builtInMakers[std::move(path)] = std::move(make);
}

void Resources::SetRoot(std::string dir)
{
    State& state = Shared();
    state.root = std::move(dir);
    // Drops the cached handles, not the assets: those stay in the registry, and loading the same
    // file again makes a second instance.
    state.authored.clear();
    state.texts.clear();
    state.other.clear();
}

std::string Resources::Root()
{
    const State& state = Shared();
    return state.root.empty() ? DefaultRoot() : state.root;
}

void Resources::ResetForTests()
{
    SetRoot("");
    // Cleared because the registry reset below kills these instances. Registered loaders and
    // built-in makers are kept, so a built-in is made afresh on its next request.
    Shared().builtIns.clear();
    AssetRegistry::ResetForTests();
}

} // namespace Engine::Assets
