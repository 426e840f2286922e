#pragma once

namespace QLX::Runtime
{

// The board module's explicit registration: component and asset types with their field lists, enum names, the
// library and book templates, and the start-up hook that empties the board's static state.
class BoardModule
{
  public:
    static constexpr const char* ModuleName = "QLX.Runtime";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    // Empties the static state that survives scene loads (the one-shot store, the loaders' list and last push,
    // the library catalog registry).
    static void ResetStatics();
};

} // namespace QLX::Runtime
