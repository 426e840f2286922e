#pragma once

#include "platform/assets/InstantiateHandle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routines.h"

#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::World
{
class Routine;
}

namespace QLX::Playground
{

class RoomVariantSwitcher;

// Adds room variants that do not ship inside the scene: each entry's addressable template is made under the
// switcher's variants root (one at a time, those already there skipped), checked against the variant id it should
// carry, and the switcher refreshed once the list is done. The instances go when the loader goes.
class RoomVariantAssetLoader final : public Engine::World::Component
{
  public:
    struct AddressableVariantEntry
    {
        std::string address;
        std::string expectedVariantId;
        bool forceInactive = true;

        const std::string& Address() const { return address; }
        const std::string& ExpectedVariantId() const { return expectedVariantId; }
        bool IsValid() const;
        static const Engine::Core::FieldList& Fields();
    };

    static constexpr const char* LogTag = "[ROOM_VARIANT_PAD]";

    Engine::World::Ref<RoomVariantSwitcher> roomVariantSwitcher;
    std::vector<AddressableVariantEntry> variants;
    bool refreshSwitcherAfterLoad = true;
    bool logDebug = false;

    bool LoadStarted() const { return _loadStarted; }
    bool LoadRunning() const { return _loadRoutine.IsRunning(); }
    std::size_t InstanceCount() const { return _instanceHandles.size(); }

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    Engine::World::Routine LoadRoutine();
    void Validate(Engine::World::SceneObject& instance, const std::string& expected);
    void Debug(const std::string& message);

    std::vector<Engine::Assets::InstantiateHandle> _instanceHandles;
    bool _loadStarted = false;
    Engine::World::RoutineHandle _loadRoutine;
};

} // namespace QLX::Playground
