/*
 * Keeps a handful of text labels in step with the board, the level loader and the countdown by
 * listening to their events instead of polling. Enabling adds the handlers and disabling removes
 * them, while Bind swaps the sources and moves the handlers over if the component is active. When
 * a level is configured, the counts are read from the board and fed through the same handlers the
 * events use. Those handlers send short notices to ShowMessage, which keeps one message and one
 * clearing routine at a time.
 */
#include "game/play/QoLHUD.h"

#include "game/board/BoardController.h"
#include "game/board/HUDTimer.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuleId.h"

#include "platform/core/Fields.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Wait.h"
#include "platform/ui/TextLabel.h"

namespace QLX::Playground
{

using namespace QLX::Runtime;

namespace
{
// The parameters live in the coroutine frame, so the label reference is held by value and looked
// up again after the wait, when it may have become null. The handle points into the component that
// started the routine, so the component must still exist when the wait ends.
Engine::World::Routine ClearAfter(Engine::World::Ref<Engine::UI::TextLabel> label, float seconds,
                                  Engine::World::RoutineHandle* handle)
{
    co_await Engine::World::Wait::Seconds(seconds);
    if (auto* target = label.Get())
        target->SetText("");
    *handle = Engine::World::RoutineHandle();
}
} // namespace

QoLHUD::QoLHUD() = default;
QoLHUD::~QoLHUD() = default;

const Engine::Core::FieldList& QoLHUD::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<QoLHUD>()
                                                    .Add("boardController", &QoLHUD::boardController)
                                                    .Add("loader", &QoLHUD::loader)
                                                    .Add("timer", &QoLHUD::timer)
                                                    .Add("hintLabel", &QoLHUD::hintLabel)
                                                    .Add("undoLabel", &QoLHUD::undoLabel)
                                                    .Add("smartSwapLabel", &QoLHUD::smartSwapLabel)
                                                    .Add("rulesLabel", &QoLHUD::rulesLabel)
                                                    .Add("messageLabel", &QoLHUD::messageLabel)
                                                    .Add("messageDuration", &QoLHUD::messageDuration);
    return list;
}

void QoLHUD::OnCreate()
{
    // References that are already set win; the search only fills empty ones. The board comes first
    // because the loader is looked up on the board's own object, so without a board the loader
    // stays empty.
    if (!boardController)
        boardController = Engine::World::FindFirst<BoardController>();
    if (!loader)
    {
        if (auto* board = boardController.Get())
            loader = board->GetComponent<LevelRuntimeLoader>();
    }
    if (!timer)
        timer = Engine::World::FindFirst<HUDTimer>();
}

void QoLHUD::OnEnable()
{
    Subscribe();
}

void QoLHUD::OnDisable()
{
    Unsubscribe();
}

void QoLHUD::Bind(BoardController* controller, LevelRuntimeLoader* runtimeLoader, HUDTimer* hudTimer)
{
    boardController = controller;
    loader = runtimeLoader;
    timer = hudTimer;
    // While inactive only the references are stored, and OnEnable subscribes to them later.
    if (IsActiveAndEnabled())
    {
        Unsubscribe();
        Subscribe();
    }
}

void QoLHUD::ConfigureElements(Engine::UI::TextLabel* hint, Engine::UI::TextLabel* undo,
                               Engine::UI::TextLabel* smartSwap, Engine::UI::TextLabel* rules,
                               Engine::UI::TextLabel* message)
{
    hintLabel = hint;
    undoLabel = undo;
    smartSwapLabel = smartSwap;
    rulesLabel = rules;
    messageLabel = message;
}

// Each source is optional. The object actually subscribed to is remembered apart from the public
// reference, because Bind or other code can replace that reference before Unsubscribe runs.
void QoLHUD::Subscribe()
{
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &QoLHUD::OnLevelConfigured);
        _subscribedLoader = target;
    }
    if (auto* board = boardController.Get())
    {
        board->HintCountChanged.Add(this, &QoLHUD::OnHintCountChanged);
        board->UndoCountChanged.Add(this, &QoLHUD::OnUndoCountChanged);
        board->SmartSwapStateChanged.Add(this, &QoLHUD::OnSmartSwapStateChanged);
        _subscribedBoard = board;
    }
    if (auto* countdown = timer.Get())
    {
        countdown->WarningStateChanged.Add(this, &QoLHUD::OnWarningStateChanged);
        _subscribedTimer = countdown;
    }
}

// Works from the remembered sources, so handlers leave the old objects even after Bind has stored
// new ones.
void QoLHUD::Unsubscribe()
{
    if (auto* target = _subscribedLoader.Get())
        target->LevelConfigured.Remove(this, &QoLHUD::OnLevelConfigured);
    if (auto* board = _subscribedBoard.Get())
    {
        board->HintCountChanged.Remove(this, &QoLHUD::OnHintCountChanged);
        board->UndoCountChanged.Remove(this, &QoLHUD::OnUndoCountChanged);
        board->SmartSwapStateChanged.Remove(this, &QoLHUD::OnSmartSwapStateChanged);
    }
    if (auto* countdown = _subscribedTimer.Get())
        countdown->WarningStateChanged.Remove(this, &QoLHUD::OnWarningStateChanged);
    _subscribedLoader = nullptr;
    _subscribedBoard = nullptr;
    _subscribedTimer = nullptr;
}

void QoLHUD::ShowMessage(const std::string& text, std::optional<float> duration)
{
    auto* label = messageLabel.Get();
    if (label == nullptr)
        return;
    label->SetText(text);
    if (!IsActiveAndEnabled())
        return;
    // An older clearing routine would blank the new text too early: with 2.5 s messages shown at 0
    // s and 2 s, the second would vanish after half a second.
    if (_clearRoutine.IsRunning())
        StopRoutine(_clearRoutine);
    _clearRoutine = Engine::World::RoutineHandle();
    // Without a duration messageDuration applies. Zero or less starts no routine, so the text
    // stays until something replaces it.
    const float seconds = duration.value_or(messageDuration);
    if (seconds > 0.0f)
        _clearRoutine = StartRoutine(ClearAfter(messageLabel, seconds, &_clearRoutine));
}

std::string QoLHUD::RulesText(const LevelRuntimeConfig& config)
{
    return std::string("Regole: ") + RuleIdName(config.PrimaryRule()) + " \xE2\x86\x92 " +
           RuleIdName(config.SecondaryRule());
}

void QoLHUD::OnLevelConfigured(const std::shared_ptr<const LevelRuntimeConfig>& config)
{
    // Set before the handlers run below, so they may already show notices of their own. The rules
    // message comes last and replaces them.
    _initialized = true;
    const std::string rules = config ? RulesText(*config) : std::string();
    if (auto* label = rulesLabel.Get(); label != nullptr && config)
        label->SetText(rules);
    BoardController* board = boardController.Get();
    // Without a board the labels fall back to 0, 0 and OFF.
    OnHintCountChanged(board != nullptr ? board->RemainingHints() : 0);
    OnUndoCountChanged(board != nullptr ? board->RemainingUndo() : 0);
    OnSmartSwapStateChanged(board != nullptr && board->SmartSwapEnabled());
    if (config)
        ShowMessage(rules, 2.0f);
}

void QoLHUD::OnHintCountChanged(int32_t value)
{
    if (auto* label = hintLabel.Get())
        label->SetText("Hint: " + std::to_string(value));
    // Only a drop counts as a use: going from 3 to 2 reports 2 left, while a refill changes the
    // label silently. Before the first level is configured the value is just recorded. The
    // comparison has to come before _lastHintCount is updated.
    if (_initialized && value < _lastHintCount)
        ShowMessage("Hint usato (" + std::to_string(value) + " rimasti)");
    _lastHintCount = value;
}

void QoLHUD::OnUndoCountChanged(int32_t value)
{
    if (auto* label = undoLabel.Get())
        label->SetText("Undo: " + std::to_string(value));
    // Same rule as for hints: only a decrease after the first configuration is announced.
    if (_initialized && value < _lastUndoCount)
        ShowMessage("Undo usato (" + std::to_string(value) + " rimasti)");
    _lastUndoCount = value;
}

void QoLHUD::OnSmartSwapStateChanged(bool enabled)
{
    if (auto* label = smartSwapLabel.Get())
        label->SetText(std::string("Smart-Swap: ") + (enabled ? "ON" : "OFF"));
    if (_initialized)
        ShowMessage(std::string("Smart-Swap ") + (enabled ? "attivo" : "disattivato"), 1.5f);
}

void QoLHUD::OnWarningStateChanged(bool warning)
{
    // The end of the warning state is ignored; the message goes away through its own timer.
    if (warning)
        ShowMessage("\xE2\x9A\xA0\xEF\xB8\x8F Tempo quasi scaduto!", 2.5f);
}

} // namespace QLX::Playground
