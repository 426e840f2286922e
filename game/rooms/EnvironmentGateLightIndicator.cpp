/*
 * Drives a lamp that shows whether an environment has reached its star gate. Refresh does the
 * work: it finds the references, reads the local progress, asks the switcher for the verdict, then
 * writes the label and the material. It runs once on enable, whenever the switcher reports an
 * applied variant, and, if polling is on, after each interval. The last results are kept between
 * runs to tell whether something changed, which decides what is logged. Enabling subscribes and
 * starts the routine, and disabling undoes both.
 */
#include "game/rooms/EnvironmentGateLightIndicator.h"

#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/state/LevelProgressStore.h"

#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Wait.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/RichTextLabel.h"

#include <algorithm>

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::World::Inactive;

EnvironmentGateLightIndicator::EnvironmentGateLightIndicator() = default;
EnvironmentGateLightIndicator::~EnvironmentGateLightIndicator() = default;

const Engine::Core::FieldList& EnvironmentGateLightIndicator::Fields()
{
    using L = EnvironmentGateLightIndicator;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<L>()
            .Add("greenMaterial", &L::greenMaterial)
            .Add("redMaterial", &L::redMaterial)
            .Add("requiredStarsLabel", &L::requiredStarsLabel)
            .Add("enableDebugLogs", &L::enableDebugLogs)
            .Add("refreshIntervalSeconds", &L::refreshIntervalSeconds)
            .Add("enablePeriodicRefresh", &L::enablePeriodicRefresh)
            .Add("logUnchangedPollingRefreshes", &L::logUnchangedPollingRefreshes)
            .Add("meshRenderer", &L::meshRenderer)
            .Add("environmentVariant", &L::environmentVariant);
    return list;
}

float EnvironmentGateLightIndicator::PollingInterval() const
{
    // The default 0.4 passes unchanged, while 0 or a negative value becomes 0.1, so the endless
    // loop in PollingRoutine waits between refreshes whatever the field holds.
    return std::max(0.1f, refreshIntervalSeconds);
}

void EnvironmentGateLightIndicator::Debug(const std::string& message) const
{
    if (enableDebugLogs)
        Engine::Core::Log::Info("[EnvironmentGateLightIndicator] " + Object().Name() + ": " + message);
}

// Fills only references that are empty, so one assigned beforehand wins over the search. Refresh
// calls it each time, which lets a switcher or parent that turns up later be found.
void EnvironmentGateLightIndicator::ResolveReferences()
{
    if (!meshRenderer)
        meshRenderer = GetComponent<Engine::Render::MeshRenderer>();
    if (!environmentVariant)
        environmentVariant = GetInParent<RoomVariantId>(Inactive::Include);
    if (!_switcher)
        _switcher = Engine::World::FindFirst<RoomVariantSwitcher>(Inactive::Include);

    RoomVariantId* variant = environmentVariant.Get();
    // A missing variant becomes 'none' and an empty id 'null', so the log tells the two apart.
    const std::string id =
        variant == nullptr ? std::string("none") : (variant->Id().empty() ? std::string("null") : variant->Id());
    if (!_variantResolvedOnce || id != _lastResolvedVariantId)
    {
        _variantResolvedOnce = true;
        _lastResolvedVariantId = id;
        Debug("Resolved RoomVariantId changed -> '" + id + "' (sourceObject='" +
              (variant != nullptr ? variant->Object().Name() : std::string("none")) + "').");
    }
    // 0 stands for no switcher and is also the field's first value, so nothing is logged until one
    // is found, or one found earlier is lost.
    const int64_t switcherId = _switcher ? _switcher->InstanceId() : 0;
    if (switcherId != _lastResolvedSwitcherInstanceId)
    {
        _lastResolvedSwitcherInstanceId = switcherId;
        Debug(Format("Resolved RoomVariantSwitcher changed -> instanceId={0}.", switcherId));
    }
}

void EnvironmentGateLightIndicator::OnEnable()
{
    ResolveReferences();
    Debug(Format("variant='{0}' switcherFound={1}.", environmentVariant ? environmentVariant->Id() : std::string(),
                 static_cast<bool>(_switcher)));
    // The old handler goes before the new one is added, so a second enable can't leave two on the
    // same switcher. _subscribed remembers which switcher holds the handler, because
    // ResolveReferences may have put another one in _switcher.
    if (auto* previous = _subscribed.Get())
        previous->VariantApplied.Remove(this, &EnvironmentGateLightIndicator::OnVariantApplied);
    _subscribed = nullptr;
    if (auto* switcher = _switcher.Get())
    {
        switcher->VariantApplied.Add(this, &EnvironmentGateLightIndicator::OnVariantApplied);
        _subscribed = switcher;
    }
    // Refreshes at once, since the routine waits a full interval before its first turn.
    Refresh("OnEnable");
    if (_pollingRoutine.IsRunning())
        StopRoutine(_pollingRoutine);
    _pollingRoutine = {};
    if (enablePeriodicRefresh)
    {
        _pollingRoutine = StartRoutine(PollingRoutine());
        Debug(Format("Periodic refresh started. intervalSeconds={0:0.###}.", PollingInterval()));
    }
    else
    {
        Debug("Periodic refresh disabled.");
    }
}

void EnvironmentGateLightIndicator::OnDisable()
{
    if (_pollingRoutine.IsRunning())
    {
        StopRoutine(_pollingRoutine);
        Debug("Periodic refresh stopped.");
    }
    _pollingRoutine = {};
    // Removes the handler from the switcher it was added to, which need not be the one _switcher
    // names now.
    if (auto* switcher = _subscribed.Get())
        switcher->VariantApplied.Remove(this, &EnvironmentGateLightIndicator::OnVariantApplied);
    _subscribed = nullptr;
    Debug("OnDisable.");
}

// The applied variant is only logged. The lamp judges its own environmentVariant, which may be a
// different one.
void EnvironmentGateLightIndicator::OnVariantApplied(RoomVariantId* variant)
{
    Debug("Received VariantApplied event. appliedVariant='" + (variant != nullptr ? variant->Id() : std::string()) +
          "'.");
    Refresh("VariantApplied");
}

Engine::World::Routine EnvironmentGateLightIndicator::PollingRoutine()
{
    while (true)
    {
        // The interval is read again on each turn, so a changed refreshIntervalSeconds counts from
        // the next wait on.
        co_await Engine::World::Wait::RealSeconds(PollingInterval());
        Refresh("Polling");
    }
}

// The source is a label for the log, except that the exact text 'Polling' also makes a refresh
// quiet when nothing changed.
void EnvironmentGateLightIndicator::Refresh(std::string_view source)
{
    ResolveReferences();
    RoomVariantSwitcher* switcher = _switcher.Get();
    RoomVariantId* variant = environmentVariant.Get();
    const int32_t required = switcher != nullptr ? switcher->RequiredStarsPerEnvironment() : 0;
    if (!switcher)
        Debug("RoomVariantSwitcher not found. requiredStars forced to 0.");
    if (auto* label = requiredStarsLabel.Get())
        label->SetText(std::to_string(required));
    else
        Debug("requiredStarsLabel is missing.");

    bool gateReached = false;
    int32_t fromLevels = 0;
    int32_t fromEnvCache = 0;
    int32_t starsUsed = 0;
    if (switcher != nullptr && variant != nullptr)
    {
        const Runtime::LevelProgressData progress = Runtime::LevelProgressStore::LoadLocalOnly();
        // Both ends of the range count, and each level adds 0 to 3 stars: stored values of 3, 5
        // and -1 add 3 + 3 + 0 = 6. A range whose end lies before its start adds nothing.
        for (int32_t id = variant->StartLevel(); id <= variant->EndLevel(); ++id)
            fromLevels += std::clamp(progress.GetStars(id), 0, 3);
        fromEnvCache = progress.GetEnvironmentStars(variant->Id());
        // The larger count is reported, so 6 from the levels and 8 from the environment entry give
        // 8. It feeds the log and LastStarsUsedForGate; the verdict itself comes from the
        // switcher.
        starsUsed = std::max(fromLevels, fromEnvCache);
        gateReached = switcher->IsEnvironmentGateReached(variant, &progress);
    }
    else if (variant == nullptr)
    {
        Debug("RoomVariantId parent not found. Gate cannot be evaluated.");
    }

    // Must be worked out before the last values are overwritten at the end. The first refresh
    // counts as a change because _lastGateReached is still empty.
    const bool changed = !_lastGateReached.has_value() || *_lastGateReached != gateReached ||
                         _lastRequiredStars != required || starsUsed != _lastStarsUsedForGate;
    const bool loggable = source != "Polling" || logUnchangedPollingRefreshes;
    if ((loggable || changed) && switcher != nullptr && variant != nullptr)
        Debug("RefreshVisual source=" + std::string(source) + " variant='" + variant->Id() + "' " +
              Format("range={0}-{1} ", variant->StartLevel(), variant->EndLevel()) +
              Format("required={0} starsFromLevels={1} ", required, fromLevels) +
              Format("starsFromEnvCache={0} starsUsed={1} ", fromEnvCache, starsUsed) +
              Format("gateReached={0} changed={1}.", gateReached, changed));

    Engine::Render::MeshRenderer* renderer = meshRenderer.Get();
    // Without a switcher or a variant gateReached is still false, so the lamp turns red.
    const Runtime::SharedMaterial& target = gateReached ? greenMaterial : redMaterial;
    if (renderer == nullptr)
    {
        Debug("MeshRenderer reference is missing.");
    }
    else if (!target)
    {
        Debug("Target material is missing.");
    }
    else
    {
        // The material is set on every refresh, changed or not, so one put on the renderer from
        // elsewhere is replaced at the next refresh. The comparison below affects only the log.
        renderer->SetMaterial(target.value);
        const bool materialChanged = target.Get() != _lastAppliedMaterial;
        if (materialChanged || loggable || changed)
            Debug("Applied material source=" + std::string(source) + " state=" + (gateReached ? "GREEN" : "RED") +
                  Format(" material='{0}' changed={1}.", target.Get()->Name(), materialChanged));
        _lastAppliedMaterial = target.Get();
    }
    _lastGateReached = gateReached;
    _lastRequiredStars = required;
    _lastStarsUsedForGate = starsUsed;
}

} // namespace QLX::Playground
