#pragma once

// ComponentAccess lives with Component (its templates need it complete wherever Component is).
#include "platform/engine/Component.h"
