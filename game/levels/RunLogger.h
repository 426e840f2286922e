#pragma once

#include "game/board/BoardValidationResult.h"

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Runtime
{
class BoardController;
class HUDTimer;
class LevelRuntimeConfig;
class LevelRuntimeLoader;
} // namespace QLX::Runtime

namespace QLX::Runtime::Telemetry
{

// Watches one level at a time and, when it is won or runs out of time, appends a short Markdown record of the run
// to the report file. Writes only in debug builds and the editor unless a scene lifts that restriction.
class RunLogger : public Engine::World::Component
{
  public:
    // Out of line: the referenced types are complete only there.
    RunLogger();
    ~RunLogger() override;

    Engine::World::Ref<BoardController> boardController;
    Engine::World::Ref<LevelRuntimeLoader> loader;
    Engine::World::Ref<HUDTimer> timer;
    bool onlyInDevelopmentBuild = true;

    // Takes these three; while live, holds exactly one subscription on each.
    void Bind(BoardController* controller, LevelRuntimeLoader* runtimeLoader, HUDTimer* hudTimer);

    // "<app data>/_Project/Docs/last_run_report.md".
    static std::string ReportPath();
    // The lines of one record, in order, without line breaks (the record as written adds an empty line after).
    static std::vector<std::string> BuildReportLines(const LevelRuntimeConfig& config, bool win,
                                                     const std::string& failureReason, int32_t swaps,
                                                     int32_t hintsRemaining, int32_t undosRemaining,
                                                     float timeRemaining, const BoardValidationResult& boardResult);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void Unsubscribe();
    void OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config);
    void HandleSwapCountChanged(int32_t count) { _lastSwapCount = count; }
    void HandleHintCountChanged(int32_t remaining) { _lastHintRemaining = remaining; }
    void HandleUndoCountChanged(int32_t remaining) { _lastUndoRemaining = remaining; }
    void HandleBoardEvaluated(const BoardValidationResult& result);
    void HandleTimerExpired();
    void FinalizeRun(bool win, const std::string& failureReason);
    void WriteReport(bool win, const BoardValidationResult& boardResult);

    std::shared_ptr<const LevelRuntimeConfig> _currentConfig;
    bool _hasResult = false;
    bool _active = false;
    int32_t _lastSwapCount = 0;
    int32_t _lastHintRemaining = 0;
    int32_t _lastUndoRemaining = 0;
    std::string _failureReason;
    BoardValidationResult _lastBoardResult;
    Engine::World::Ref<BoardController> _subscribedController;
    Engine::World::Ref<LevelRuntimeLoader> _subscribedLoader;
    Engine::World::Ref<HUDTimer> _subscribedTimer;
};

} // namespace QLX::Runtime::Telemetry
