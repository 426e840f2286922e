/*
 * Normalises a ray's direction on construction and formats the ray as text, applying the same spec
 * to origin and direction.
 */
#include "platform/math/Ray.h"

#include "platform/core/Format.h"

namespace Engine::Math
{

Ray::Ray(const Vector3& origin, const Vector3& direction) : _origin(origin), _direction(direction.Normalized()) {}

void FormatValue(std::string& out, const Ray& value, std::string_view spec)
{
    out += "Origin: ";
    FormatValue(out, value.Origin(), spec);
    out += ", Dir: ";
    FormatValue(out, value.Direction(), spec);
}

} // namespace Engine::Math
