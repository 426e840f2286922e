/*
 * Collects quads into shared vertex and index arrays, with commands that each cover a contiguous
 * run of indices. Adding a quad extends the last command when the draw state matches, which keeps
 * the number of draws low without changing their order.
 */
#include "platform/ui/UiDrawList.h"

namespace Engine::UI
{

void UiDrawList::Clear()
{
    _vertices.clear();
    _indices.clear();
    _commands.clear();
}

void UiDrawList::AddQuad(const UiVertex (&corners)[4], const UiTexture* texture, bool clipEnabled,
                         const Math::Rect& clipRect, UiDrawSpace space)
{
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    // Indices are absolute: the second quad has base 4 and gets 4, 5, 6, 6, 7, 4.
    const std::uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 3, base};
    const auto first = static_cast<std::uint32_t>(_indices.size());
    _indices.insert(_indices.end(), quad, quad + 6);

    if (!_commands.empty())
    {
        UiDrawCommand& last = _commands.back();
        // With clipping off on both sides the rectangles are ignored, so leftover values do not
        // split a batch.
        const bool sameClip = last.clipEnabled == clipEnabled && (!clipEnabled || last.clipRect == clipRect);
        if (last.texture == texture && last.space == space && sameClip)
        {
            last.indexCount += 6;
            return;
        }
    }
    UiDrawCommand command;
    command.texture = texture;
    command.firstIndex = first;
    command.indexCount = 6;
    command.clipEnabled = clipEnabled;
    command.clipRect = clipRect;
    command.space = space;
    _commands.push_back(command);
}

void UiDrawList::Append(const UiDrawList& other)
{
    // Taken before inserting, as both shift the other list's numbers. After two quads (8 vertices,
    // 12 indices), its index 0 becomes 8 and its firstIndex 0 becomes 12. Commands are not merged
    // at the seam. The other list must not be this one, because the loops grow the vectors they
    // would be reading.
    const auto vertexBase = static_cast<std::uint32_t>(_vertices.size());
    const auto indexBase = static_cast<std::uint32_t>(_indices.size());
    _vertices.insert(_vertices.end(), other._vertices.begin(), other._vertices.end());
    for (std::uint32_t index : other._indices)
        _indices.push_back(index + vertexBase);
    for (UiDrawCommand command : other._commands)
    {
        command.firstIndex += indexBase;
        _commands.push_back(command);
    }
}

} // namespace Engine::UI
