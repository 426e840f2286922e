#pragma once

#include "platform/core/Log.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QLX::Runtime::detail
{

// The lazily built id -> entry map of the id catalogs. Entries are copied in, so edits made to the entry array
// by other means than SetEntries are not seen until the lookup is dropped. Ids compare exactly (ordinal).
template <class Entry> class CatalogLookup
{
  public:
    void Drop()
    {
        _map.clear();
        _built = false;
    }

    // usable(entry) decides which entries are kept besides having an id; duplicates keep the first and are
    // logged as "<tag> Duplicate id '<id>' ignored.".
    template <class Usable>
    const Entry* Find(const std::vector<Entry>& entries, std::string_view id, std::string_view tag, Usable&& usable)
    {
        if (!_built)
        {
            Build(entries, tag, usable);
        }
        auto it = _map.find(std::string(id));
        return it == _map.end() ? nullptr : &it->second;
    }

  private:
    template <class Usable> void Build(const std::vector<Entry>& entries, std::string_view tag, Usable& usable)
    {
        _map.clear();
        _map.reserve(entries.size());
        for (const Entry& entry : entries)
        {
            if (entry.Id.empty() || !usable(entry))
            {
                continue;
            }
            if (_map.find(entry.Id) != _map.end())
            {
                std::string message(tag);
                message.append(" Duplicate id '").append(entry.Id).append("' ignored.");
                Engine::Core::Log::Warning(message);
                continue;
            }
            _map.emplace(entry.Id, entry);
        }
        _built = true;
    }

    std::unordered_map<std::string, Entry> _map;
    bool _built = false;
};

} // namespace QLX::Runtime::detail
