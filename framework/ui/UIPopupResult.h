#pragma once

#include <cstdint>

namespace DIVovoziDozo::UI
{

// How a popup was closed.
enum class UIPopupResult : std::int32_t
{
    Confirm = 0,
    Cancel = 1,
    Custom = 2,
};

} // namespace DIVovoziDozo::UI
