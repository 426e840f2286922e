#pragma once

#include "platform/math/Color.h"

// The interface's warm colours: every screen's panels, wood trim, texts and buttons take them from here so that the
// home, the level, the map, the end screen and the tutorials read as one game.
namespace QLX::Playground::Palette
{
inline constexpr Engine::Math::Color kCream(0.98f, 0.95f, 0.88f, 1.0f);
inline constexpr Engine::Math::Color kBrown(0.24f, 0.16f, 0.10f, 1.0f);
inline constexpr Engine::Math::Color kWood(0.62f, 0.42f, 0.25f, 1.0f);
inline constexpr Engine::Math::Color kGreen(0.30f, 0.69f, 0.31f, 1.0f);
inline constexpr Engine::Math::Color kRed(0.84f, 0.29f, 0.24f, 1.0f);
inline constexpr Engine::Math::Color kShadow(0.0f, 0.0f, 0.0f, 0.30f);
} // namespace QLX::Playground::Palette
