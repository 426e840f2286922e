#pragma once

#include <string>

namespace Engine::Audio
{

// Names one event by GUID and path; unset when both are empty.
struct EventReference
{
    std::string Guid;
    std::string Path;

    bool IsNull() const { return Guid.empty() && Path.empty(); }
    std::string ToString() const;

    // The reference of an event path: its GUID from a loaded bank, else from the bank files; an unknown path
    // gives a reference with the path alone (creating an instance from it then fails as for the path).
    static EventReference Find(const std::string& path);
};

} // namespace Engine::Audio
