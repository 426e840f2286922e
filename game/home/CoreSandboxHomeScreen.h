#pragma once

#include "framework/ui/UIScreen.h"

namespace DIVovoziDozo::Samples
{

// The framework sample's home screen, empty as there: scenes that use the sample's home view in place of the
// game's home screen carry it, and the Play binder finds its Play button under it.
class CoreSandboxHomeScreen : public UI::UIScreen
{
};

} // namespace DIVovoziDozo::Samples
