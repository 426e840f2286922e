#pragma once

#include <cstdint>

namespace DIVovoziDozo::UI
{

// The UI root's canvas layers, drawn in this order.
enum class UICanvasLayer : std::int32_t
{
    Screen = 0,
    Overlay = 1,
    Popup = 2,
    Toast = 3,
};

} // namespace DIVovoziDozo::UI
