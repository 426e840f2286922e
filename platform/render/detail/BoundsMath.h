#pragma once

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"

namespace Engine::Render::detail
{

// The axis-aligned box around a local box carried through an affine matrix.
Math::Bounds TransformBounds(const Math::Matrix4x4& m, const Math::Bounds& local);

} // namespace Engine::Render::detail
