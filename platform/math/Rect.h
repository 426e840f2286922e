#pragma once

#include "platform/core/FieldKind.h"
#include "platform/math/Vector2.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace Engine::Math
{

// A 2D rectangle: four floats x, y, width, height (standard layout, in this order); (x, y) is the minimum corner.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    Rect(const Vector2& position, const Vector2& size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
    static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax)
    {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    float XMin() const { return width < 0.0f ? x + width : x; }
    float YMin() const { return height < 0.0f ? y + height : y; }
    float XMax() const { return width < 0.0f ? x : x + width; }
    float YMax() const { return height < 0.0f ? y : y + height; }
    Vector2 Min() const { return {XMin(), YMin()}; }
    Vector2 Max() const { return {XMax(), YMax()}; }
    Vector2 Position() const { return {x, y}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Half-open: xMin <= p.x < xMax and yMin <= p.y < yMax.
    bool Contains(const Vector2& point) const;
    // True when the interiors overlap (shared edges do not count).
    bool Overlaps(const Rect& other) const;

    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

void FormatValue(std::string& out, const Rect& value, std::string_view spec);
std::ostream& operator<<(std::ostream& out, const Rect& value);

} // namespace Engine::Math

template <> struct Engine::Core::FieldKindOf<Engine::Math::Rect>
{
    static constexpr FieldKind value = FieldKind::Rect;
};
