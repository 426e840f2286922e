/*
 * Tests points and rectangles against a rectangle's ordered edges and prints it. Going through
 * XMin and XMax makes negative sizes work: x = 5 with width -2 spans 3 to 5.
 */
#include "platform/math/Rect.h"

#include "platform/core/Format.h"
#include "platform/math/detail/MathPrint.h"

namespace Engine::Math
{

bool Rect::Contains(const Vector2& p) const
{
    // A point on an edge shared by two neighbours belongs to just one, and an empty rectangle
    // contains nothing.
    return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
}

bool Rect::Overlaps(const Rect& o) const
{
    return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
}

void FormatValue(std::string& out, const Rect& value, std::string_view spec)
{
    // Direct formatting defaults to two decimals; the stream operator asks for five.
    std::string_view format = spec.empty() ? std::string_view("F2") : spec;
    out += "(x:";
    Engine::Core::FormatValue(out, value.x, format);
    out += ", y:";
    Engine::Core::FormatValue(out, value.y, format);
    out += ", width:";
    Engine::Core::FormatValue(out, value.width, format);
    out += ", height:";
    Engine::Core::FormatValue(out, value.height, format);
    out += ')';
}

std::ostream& operator<<(std::ostream& out, const Rect& value)
{
    return detail::PrintFormatted(out, value, "F5");
}

} // namespace Engine::Math
