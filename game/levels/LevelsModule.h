#pragma once

namespace QLX::Runtime
{

// The levels module's explicit registration: the generator profile asset, the level components and the gameplay
// mode's names. Idempotent; each app (and the tests) calls it once before the first scene.
class LevelsModule
{
  public:
    static void RegisterTypes();
};

} // namespace QLX::Runtime
