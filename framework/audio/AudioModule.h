#pragma once

namespace DIVovoziDozo::Audio
{

// The audio module's explicit registration: its assets, components and enums, and the start-up hooks (the middleware
// backend's registrar and the start-up banks before the first scene, the scene bank loader after it).
class AudioModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo.Audio";

    // Idempotent; each app (and the tests) calls it once before the first scene.
    static void RegisterTypes();
    // Forgets the state that outlives scenes: bank table, scene bank loader, backend factories, singletons.
    static void ResetStatics();
};

} // namespace DIVovoziDozo::Audio
