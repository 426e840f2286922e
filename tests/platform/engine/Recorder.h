/*
 * Gives the engine tests a component whose lifecycle can be read back as text. Each callback goes
 * through one private function that appends to the shared Trace() list and then runs the action a
 * test has set, if there is one. AddRecorder attaches the component to an object, and TraceOf
 * filters the list by callback name. The list keeps growing until a test or fixture clears it.
 */
#pragma once

#include "EngineFixture.h"

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

#include <functional>
#include <string>

// Writes "<label>.<Callback>" to the trace for every lifecycle callback, and runs optional actions in some of them.
class Recorder : public Engine::World::Component
{
  public:
    explicit Recorder(std::string name = "?") : label(std::move(name)) {}

    std::string label;

    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<Recorder>().Add("label", &Recorder::label);
        return list;
    }
    std::function<void(Recorder&)> onCreate, onEnable, onStart, onUpdate, onDisable, onDestroy;

  protected:
    void OnCreate() override { Record("Create", onCreate); }
    void OnEnable() override { Record("Enable", onEnable); }
    void OnStart() override { Record("Start", onStart); }
    void OnUpdate() override { Record("Update", onUpdate); }
    void OnLateUpdate() override { Record("LateUpdate", nullptr); }
    void OnDisable() override { Record("Disable", onDisable); }
    void OnDestroy() override { Record("Destroy", onDestroy); }

  private:
    void Record(const char* what, const std::function<void(Recorder&)>& action)
    {
        // The entry goes in before the action runs, so whatever the action itself traces comes
        // after it.
        Trace().push_back(label + "." + what);
        if (action)
            action(*this);
    }
};

inline Recorder& AddRecorder(Engine::World::SceneObject& object, std::string label)
{
    return *object.AddComponent<Recorder>(std::move(label));
}

// Only the entries of the trace that start with one of the prefixes (to ignore per-frame noise).
inline std::vector<std::string> TraceOf(std::initializer_list<const char*> callbacks)
{
    std::vector<std::string> filtered;
    // The name must fill the whole entry after a dot: "Update" picks "A.Update" but not
    // "A.LateUpdate", where the character before the match is an 'e'.
    for (const std::string& entry : Trace())
        for (const char* c : callbacks)
            if (entry.size() > std::string(c).size() &&
                entry.compare(entry.size() - std::string(c).size(), std::string::npos, c) == 0 &&
                entry[entry.size() - std::string(c).size() - 1] == '.')
                filtered.push_back(entry);
    return filtered;
}
