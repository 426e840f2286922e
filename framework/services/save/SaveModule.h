#pragma once

namespace DIVovoziDozo::Services::Save
{

// Explicit registration of the saves' authored types: the cloud-save settings asset (so settings files can name it
// by "$type") and the platform enum.
class SaveModule
{
  public:
    static constexpr const char* ModuleName = "DIVovoziDozo";

    // Idempotent; each app (and the tests) calls it once before assets are loaded.
    static void RegisterTypes();
};

} // namespace DIVovoziDozo::Services::Save
