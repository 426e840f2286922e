#pragma once

#include "platform/assets/AssetRef.h"
#include "platform/engine/Component.h"

namespace DIVovoziDozo
{

class DIVovoziDozoSettings;

// Starts the locale manager from the framework settings when the scene-flow host starts; nobody waits for it.
class LocalizationBootstrap : public Engine::World::Component
{
  public:
    LocalizationBootstrap();
    ~LocalizationBootstrap() override;

    // With settings whose InitializeLocalization is on: starts LocaleManager::CreateAsync with their remember flag
    // and locale codes. A failure is not reported; the app then runs on the package's own locale.
    void Initialize(DIVovoziDozoSettings* settings);

  private:
    Engine::Assets::AssetRef<DIVovoziDozoSettings> _settings;
};

} // namespace DIVovoziDozo
