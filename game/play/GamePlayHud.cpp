#include "game/play/GamePlayHud.h"

#include "game/board/HUDTimer.h"

#include "platform/engine/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::World::SceneObject;

namespace
{
const Color kPanel(0.98f, 0.95f, 0.88f, 1.0f);
const Color kText(0.24f, 0.16f, 0.10f, 1.0f);

SceneObject& FullScreen(SceneObject& parent, const char* name)
{
    auto& object = SceneObject::Create(name, parent);
    Engine::UI::UiRect::Ensure(object).StretchToFill();
    return object;
}
} // namespace

GamePlayHud::Roots GamePlayHud::Build()
{
    Roots roots;
    auto& canvasObject = SceneObject::Create("CanvasHUD");
    auto* canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
    canvas->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    auto* scaler = canvasObject.AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    canvasObject.AddComponent<Engine::UI::UiRaycaster>();
    roots.canvas = &canvasObject;

    auto& runtime = FullScreen(canvasObject, "RuntimeUI");
    runtime.SetActive(false);
    auto& timerObject = Engine::UI::Place(runtime, "HUDTimer", {0.5f, 1.0f}, {0.0f, -110.0f}, {300.0f, 120.0f});
    timerObject.AddComponent<Engine::UI::Image>()->SetColor(kPanel);
    auto& timerText = Engine::UI::Place(timerObject, "TimerLabel", {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f});
    Engine::UI::AddLabel(timerText, "00:00", 56.0f, true, kText);
    timerObject.AddComponent<Runtime::HUDTimer>();
    roots.runtimeRoot = &runtime;

    auto& editor = FullScreen(canvasObject, "EditorUI");
    editor.SetActive(false);
    roots.editorRoot = &editor;
    return roots;
}

} // namespace QLX::Playground
