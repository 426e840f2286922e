/*
 * Carries a box through an affine matrix by its centre and half extents, so no corner has to be
 * visited.
 */
#include "platform/render/detail/BoundsMath.h"

#include <cmath>

namespace Engine::Render::detail
{

Math::Bounds TransformBounds(const Math::Matrix4x4& m, const Math::Bounds& local)
{
    Math::Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    const Math::Vector3& e = local.extents;
    // Absolute values add up each axis's worst case: turned 45 degrees, extents (1, 1) reach about
    // 1.41.
    out.extents = {std::abs(m(0, 0)) * e.x + std::abs(m(0, 1)) * e.y + std::abs(m(0, 2)) * e.z,
                   std::abs(m(1, 0)) * e.x + std::abs(m(1, 1)) * e.y + std::abs(m(1, 2)) * e.z,
                   std::abs(m(2, 0)) * e.x + std::abs(m(2, 1)) * e.y + std::abs(m(2, 2)) * e.z};
    return out;
}

} // namespace Engine::Render::detail
