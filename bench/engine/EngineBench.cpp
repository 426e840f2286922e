/*
 * Times three engine paths: a frame that updates many components, a search for a component by
 * type, and the cloning of a template. Each benchmark builds its own World, which swaps in a
 * manual clock, resets the engine, loads one scene from a callback and runs a first frame. Engine
 * and clock are global state, so only one World may exist at a time.
 */
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/ManualClock.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/EngineReset.h"
#include "platform/engine/Find.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Engine::World;

namespace
{

// The smallest possible update, so a frame full of these shows the engine's cost of calling
// components rather than the components' own work.
class Spinner : public Component
{
  public:
    int ticks = 0;

  protected:
    void OnUpdate() override { ++ticks; }
};

class Needle : public Component
{
};

// Gives the clone benchmark something to copy: two references into the object tree and two plain
// values. A new member must also be added to Fields() to appear in the list.
class Part : public Component
{
  public:
    Ref<SceneObject> owner;
    Ref<Part> next;
    float weight = 1.0f;
    int32_t slot = 0;

    static const Core::FieldList& Fields()
    {
        static const Core::FieldList list = Core::FieldList::Of<Part>()
                                                .Add("owner", &Part::owner)
                                                .Add("next", &Part::next)
                                                .Add("weight", &Part::weight)
                                                .Add("slot", &Part::slot);
        return list;
    }
};

// A fresh engine on a manual clock with one loaded scene built by `build`.
class World
{
  public:
    template <class Build> explicit World(Build&& build)
    {
        // The clock is installed before the reset and the load, so the scene runs on manual time
        // from its first frame.
        Core::Clock::SetProvider(_clock);
        ResetEngineForTests();
        Scenes::Register("Bench", std::forward<Build>(build));
        Scenes::LoadAsync("Bench");
        // The load is asynchronous, so a frame is run before the benchmark gets its world.
        Frame();
    }
    ~World()
    {
        // Takes the scene down while the manual clock is still installed, then gives the clock
        // back.
        ResetEngineForTests();
        Core::Clock::SetProvider(nullptr);
    }

    void Frame()
    {
        // Time moves only here, so every frame sees the same sixtieth of a second however long it
        // took to compute.
        _clock->AdvanceSeconds(1.0 / 60.0);
        FrameLoop::RunFrame();
    }

  private:
    std::shared_ptr<Core::ManualClock> _clock = std::make_shared<Core::ManualClock>();
};

constexpr int kComponents = 10000;

void FrameWithUpdatingComponents(benchmark::State& state)
{
    World world(
        [](Scene&)
        {
            for (int i = 0; i < kComponents; ++i)
                SceneObject::Create("Spinner").AddComponent<Spinner>();
        });
    for (auto _ : state)
        world.Frame();
    // Inverting the rate gives time per component: a frame of 100 microseconds over 10000
    // components shows as 10 nanoseconds.
    state.counters["per_component"] =
        benchmark::Counter(kComponents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameWithUpdatingComponents)->Unit(benchmark::kMicrosecond);

void FindFirstOfTypeAmongObjects(benchmark::State& state)
{
    World world(
        [](Scene&)
        {
            // Ten roots of a thousand objects each; the only Needle is on the last object searched.
            for (int r = 0; r < 10; ++r)
            {
                auto& root = SceneObject::Create("Root");
                for (int i = 0; i < 999; ++i)
                    SceneObject::Create("Hay", root).AddComponent<Spinner>();
            }
            SceneObject::Create("NeedleHolder").AddComponent<Needle>();
        });
    for (auto _ : state)
        benchmark::DoNotOptimize(FindFirst<Needle>());
}
BENCHMARK(FindFirstOfTypeAmongObjects)->Unit(benchmark::kMicrosecond);

void CloneFiftyObjectTemplate(benchmark::State& state)
{
    World world([](Scene&) {});
    // Makes 50 Parts on 55 objects: the root, 49 books, and five rows without a Part, created at i
    // = 1, 11, 21, 31 and 41. The last row holds nine books, 41 to 49.
    Templates::Register("Shelf",
                        [](SceneObject& root)
                        {
                            Part* previous = root.AddComponent<Part>();
                            previous->owner = &root;
                            SceneObject* parent = &root;
                            for (int i = 1; i < 50; ++i)
                            {
                                // Rows of ten under the root.
                                if (i % 10 == 1)
                                    parent = &SceneObject::Create("Row", root);
                                auto& book = SceneObject::Create("Book", *parent);
                                Part* part = book.AddComponent<Part>();
                                part->owner = &book;
                                part->slot = i;
                                // Links the Parts into one chain from the root to slot 49, across
                                // the rows, so the references reach beyond an object's own parent
                                // and children. The last Part's next stays unset.
                                previous->next = part;
                                previous = part;
                            }
                        });
    Template& shelf = *Templates::Get("Shelf");
    // Only the clone is timed; each one is destroyed again untimed, as the game's clones come and go.
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        SceneObject& clone = Instantiate(shelf);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        DestroyNow(clone);
        // A frame between clones lets the engine finish its bookkeeping outside the timed span.
        world.Frame();
    }
}
BENCHMARK(CloneFiftyObjectTemplate)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
