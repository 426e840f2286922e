#pragma once

namespace Engine::Assets
{

// Start-up of the assets module; every app (and the test host) calls Install once. Idempotent.
class AssetsModule
{
  public:
    // Type registry entries: TextAsset and the enums callers print (AsyncOperationStatus).
    static void RegisterTypes();
    // Web request answers reach the main thread through the engine's next-frame queue (io cannot link the
    // engine, this module links both).
    static void InstallWebRequestDispatch();
    static void Install()
    {
        RegisterTypes();
        InstallWebRequestDispatch();
    }
    // Forgets every asset, the Resources root override and the address table's injections (Resources and
    // Addresses ResetForTests).
    static void ResetForTests();
};

} // namespace Engine::Assets
