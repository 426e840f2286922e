#include "game/playground/EnvironmentPreviewFraming.h"

#include "game/board/BoardInteractionController.h"
#include "game/board/BoardView.h"
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/content/BoardStage.h"

#include "platform/engine/Find.h"
#include "platform/engine/Transform.h"
#include "platform/math/Bounds.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Scalar.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace QLX::Playground
{

using Engine::Math::Vector3;
using Runtime::BoardStage;

namespace
{
// Width kept free at each side of the library and floor shown below it, as parts of the view; a library fitted by
// its height takes at most kFittedHeight of the view, so the interaction's scroll margins keep it still.
constexpr float kSideMargin = 0.06f;
constexpr float kFloorBelow = 0.06f;
constexpr float kFittedHeight = 0.72f;

float VisibleHeight()
{
    return 2.0f * BoardStage::kCameraDistance * std::tan(BoardStage::kFieldOfView * 0.5f * Engine::Math::Deg2Rad);
}
} // namespace

Engine::Math::Quaternion EnvironmentPreviewFraming::CameraRotation()
{
    return Engine::Math::Quaternion::Euler(Vector3(BoardStage::kCameraTilt, 0.0f, 0.0f));
}

Vector3 EnvironmentPreviewFraming::CameraPosition()
{
    const Vector3 target(0.0f, VisibleHeight() * (0.5f - kFloorBelow), 0.0f);
    return target - CameraRotation() * Vector3::Forward() * BoardStage::kCameraDistance;
}

void EnvironmentPreviewFraming::PlaceCamera(Engine::Render::Camera& camera)
{
    camera.Transform().SetPositionAndRotation(CameraPosition(), CameraRotation());
}

const Engine::Core::FieldList& EnvironmentPreviewFraming::Fields()
{
    using F = EnvironmentPreviewFraming;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<F>()
                                                    .Add("view", &F::view)
                                                    .Add("loader", &F::loader)
                                                    .Add("boardRoot", &F::boardRoot)
                                                    .Add("camera", &F::camera);
    return list;
}

void EnvironmentPreviewFraming::OnEnable()
{
    if (auto* target = loader.Get())
    {
        target->LevelConfigured.Add(this, &EnvironmentPreviewFraming::OnLevelConfigured);
        _subscribed = target;
        _pending = target->CurrentConfig() != nullptr;
    }
}

void EnvironmentPreviewFraming::OnDisable()
{
    if (auto* target = _subscribed.Get())
        target->LevelConfigured.Remove(this, &EnvironmentPreviewFraming::OnLevelConfigured);
    _subscribed = nullptr;
}

void EnvironmentPreviewFraming::OnLevelConfigured(const std::shared_ptr<const Runtime::LevelRuntimeConfig>&)
{
    // The view places the library in its own reaction to the same level: framed once it has bounds.
    _pending = !Frame();
}

void EnvironmentPreviewFraming::OnLateUpdate()
{
    if (_pending)
        _pending = !Frame();
}

bool EnvironmentPreviewFraming::Frame()
{
    Runtime::BoardView* board = view.Get();
    Engine::World::Transform* root = boardRoot.Get();
    Engine::Render::Camera* eye = camera.Get();
    Engine::Math::Bounds bounds;
    if (board == nullptr || root == nullptr || eye == nullptr || !board->TryGetBoardBounds(bounds))
        return false;
    // Measured at scale 1 and from the root, so each library is framed the same whatever came before it.
    const float previous = std::max(root->LocalScale().x, 1e-4f);
    const Vector3 size = bounds.Size() / previous;
    const Vector3 centre = (bounds.center - root->Position()) / previous;
    const float visibleHeight = VisibleHeight();
    const float visibleWidth = visibleHeight * eye->Aspect();
    const float byWidth = visibleWidth * (1.0f - 2.0f * kSideMargin) / std::max(size.x, 0.01f);
    const float byHeight = visibleHeight * kFittedHeight / std::max(size.y, 0.01f);
    // A library much taller than the view keeps a readable size; the scroll shows the rest.
    const bool tall = byHeight < byWidth * 0.6f;
    const float scale = tall ? byWidth : std::min(byWidth, byHeight);
    root->SetLocalScale(Vector3(scale, scale, scale));
    const float bottom = centre.y - size.y * 0.5f;
    const Vector3 position = root->Position();
    root->SetPosition(Vector3(eye->Transform().Position().x - centre.x * scale, -bottom * scale, position.z));
    board->RefreshLayoutBounds();
    if (auto* interaction = Engine::World::FindFirst<Runtime::BoardInteractionController>())
        interaction->RequestScrollBoundsRefresh();
    return true;
}

} // namespace QLX::Playground
