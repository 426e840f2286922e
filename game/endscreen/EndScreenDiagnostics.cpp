// Developer trace lines of the end screen: who it is, what it presents on, what it is bound to, where Next would go
// and which interface raycasters could be eating a tap. Nothing in the end screen's own flows writes them; they are
// there for a developer chasing a stuck popup or a Next that went somewhere unexpected.
#include "game/endscreen/EndScreenController.h"

#include "game/board/BoardController.h"
#include "game/board/BoardView.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"
#include "game/levels/RuntimeLevelPlaybackWatcher.h"
#include "game/state/LevelProgressData.h"
#include "game/state/LevelProgressRuntime.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <string>
#include <vector>

namespace QLX::Playground
{

using Engine::World::SceneObject;

namespace
{
// Caps only the names listed; the count printed in front of them stays the full one. With 15
// raycasters the line starts with uiRaycasters=15, names the first 12 and ends in ", ...]".
constexpr size_t kMaxRaycasters = 12;

// Capitalised to match the active=True form that the header gives for DescribeObject.
const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// Checks for null only, unlike DescribeObject, which also asks whether the object is alive. Names
// are quoted, so an object with an empty name prints '' and stays distinct from <null>.
std::string ObjectName(const SceneObject* object)
{
    return object != nullptr ? "'" + object->Name() + "'" : "<null>";
}

// Prints the name of the scene object that carries the component, not the component's type, so two
// components on one object read the same.
template <class T> std::string ComponentName(const Engine::World::Ref<T>& ref)
{
    const T* component = ref.Get();
    return component != nullptr ? "'" + component->Object().Name() + "'" : "<null>";
}
} // namespace

// The caller supplies the type name and id because the object alone can't tell which of its
// components is meant; DescribeSelf passes the component's own id next to its object's name.
std::string EndScreenController::DescribeObject(const std::string& typeName, const SceneObject* object,
                                                int64_t instanceId)
{
    // The null test has to stay first, since IsAlive is called through the pointer.
    if (object == nullptr || !object->IsAlive())
        return "<null>";
    return typeName + "('" + object->Name() + "',scene='" + object->Scene().Name() +
           "',active=" + TrueFalse(object->ActiveInHierarchy()) + ",id=" + std::to_string(instanceId) + ")";
}

std::string EndScreenController::DescribeSelf() const
{
    return DescribeObject("EndScreenController", &Object(), InstanceId());
}

void EndScreenController::WriteTrace(TraceChannel channel, const std::string& message) const
{
    // The end screen tag is the default, so a channel added to the enum without a branch here is
    // logged under it.
    const char* tag = "[ENDSCREEN_TLM][EndScreenController] ";
    if (channel == TraceChannel::NextLevel)
        tag = "[NEXTLEVEL_TLM][EndScreenController] ";
    else if (channel == TraceChannel::PopupIo)
        tag = "[POPUP_IO][EndScreenController] ";
    Engine::Core::Log::Info(std::string(tag) + DescribeSelf() + " " + message, this);
}

// Lists the configured panels, roots and prefabs beside the popup instances held for this run.
// hasTargets is the stored flag, printed as it stands and not worked out again from the names
// before it.
std::string EndScreenController::DescribeTargets() const
{
    return "targets(victoryPanel=" + ObjectName(victoryPanel.Get()) + ", defeatPanel=" + ObjectName(defeatPanel.Get()) +
           ", victoryPopupRoot=" + ObjectName(victoryPopupRoot.Get()) +
           ", victoryPopupPrefab=" + ObjectName(victoryPopupPrefab.Get()) +
           ", defeatPopupRoot=" + ObjectName(defeatPopupRoot.Get()) +
           ", defeatPopupPrefab=" + ObjectName(defeatPopupPrefab.Get()) +
           ", victoryPopup=" + ObjectName(_victoryPopup.Get()) + ", defeatPopup=" + ObjectName(_defeatPopup.Get()) +
           ", hasTargets=" + TrueFalse(_hasTargets) + ")";
}

std::string EndScreenController::DescribeRuntime() const
{
    return "runtime(board=" + ComponentName(boardController) + ", loader=" + ComponentName(loader) +
           ", timer=" + ComponentName(timer) + ", watcher=" + ComponentName(playbackWatcher) +
           ", boardView=" + ComponentName(boardView) + ", subscribed=" + TrueFalse(_subscribed) +
           ", resultFinalized=" + TrueFalse(_resultFinalized) + ", coinsCollected=" + TrueFalse(_coinsCollected) + ")";
}

std::string EndScreenController::DescribeNextRuntime() const
{
    std::string line = "nextRuntime(pendingLevel=" + std::to_string(Runtime::LevelProgressRuntime::PendingLevelId()) +
                       ", playedLevel=" + std::to_string(_playedLevelId) + ", ";
    int32_t start = 0;
    int32_t end = 0;
    // The bounds are printed only on a true answer; otherwise the initial zeroes would read as a
    // room [0-0].
    if (Runtime::LevelProgressRuntime::TryGetRoomBounds(start, end))
        line += "room=[" + std::to_string(start) + "-" + std::to_string(end) + "], ";
    else
        line += "room=<none>, ";
    const Runtime::LevelRuntimeLoader* levelLoader = loader.Get();
    const auto config = levelLoader != nullptr ? levelLoader->CurrentConfig() : nullptr;
    if (config)
    {
        line += "config(seed=" + std::to_string(config->Seed()) + ", library='" + config->LibraryId() +
                "', primary=" + Runtime::RuleIdName(config->PrimaryRule()) +
                ", secondary=" + Runtime::RuleIdName(config->SecondaryRule()) +
                ", shelves=" + std::to_string(config->Dimensions().Shelves()) +
                ", time=" + std::to_string(config->TimeSeconds()) + ")";
    }
    else
    {
        line += "config=<none>";
    }
    // The std::string wrapper is needed because a literal and the const char* from TrueFalse can't
    // be joined with +.
    line += ", nextPending=" + std::string(TrueFalse(_victoryNextTransitionPending)) +
            ", actionInProgress=" + TrueFalse(_victoryActionInProgress) + ")";
    return line;
}

// Walks the window once, collecting completed levels and remembering the first gap. With start 0,
// end 5 and levels 1, 2 and 4 completed, it prints window=[0-5], completed=[1,2,4],
// firstIncomplete=3. An end below the first level visited gives an empty list and 0.
std::string EndScreenController::DescribeProgressWindow(const Runtime::LevelProgressData& progress, int32_t start,
                                                        int32_t end)
{
    std::string completed;
    int32_t firstIncomplete = 0;
    // Levels below 1 are skipped, which keeps 0 free to mean that no incomplete level was found.
    for (int32_t level = std::max(start, 1); level <= end; ++level)
    {
        if (progress.IsCompleted(level))
            completed += (completed.empty() ? "" : ",") + std::to_string(level);
        else if (firstIncomplete == 0)
            firstIncomplete = level;
    }
    return "progress(lastSelected=" + std::to_string(progress.lastSelectedLevelId) +
           ", lastCompleted=" + std::to_string(progress.lastCompletedLevelId) + ", window=[" + std::to_string(start) +
           "-" + std::to_string(end) + "], completed=[" + completed +
           "], firstIncomplete=" + std::to_string(firstIncomplete) + ")";
}

std::string EndScreenController::DescribeUiRaycasters()
{
    // Inactive raycasters are included on purpose: the enabled flag on each entry then tells which
    // of them can take part in input.
    const std::vector<Engine::UI::UiRaycaster*> all =
        Engine::World::FindAll<Engine::UI::UiRaycaster>(Engine::World::Inactive::Include);
    std::string line = "uiRaycasters=" + std::to_string(all.size()) + "[";
    for (size_t i = 0; i < all.size() && i < kMaxRaycasters; ++i)
    {
        const Engine::UI::UiRaycaster* caster = all[i];
        line += (i == 0 ? "" : ", ") + std::string("'") + caster->Object().Name() +
                "'(enabled=" + TrueFalse(caster->IsActiveAndEnabled()) + ")";
    }
    if (all.size() > kMaxRaycasters)
        line += ", ...";
    return line + "]";
}

} // namespace QLX::Playground
