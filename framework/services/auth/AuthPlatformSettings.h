#pragma once

#include "platform/assets/Asset.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::Services::Auth
{

// The Android half of the sign-in settings: Google Play Games and what its sign-in asks for.
class AndroidAuthSettings
{
  public:
    bool EnableGooglePlayGames() const { return _enableGooglePlayGames; }
    const std::string& WebClientId() const { return _webClientId; }
    bool RequestEmail() const { return _requestEmail; }
    bool RequestServerAuthCode() const { return _requestServerAuthCode; }
    bool ForceRefreshAuthCode() const { return _forceRefreshAuthCode; }
    bool RequestIdToken() const { return _requestIdToken; }
    bool EnableDebugLogs() const { return _enableDebugLogs; }

    static const Engine::Core::FieldList& Fields();

    bool _enableGooglePlayGames = true;
    std::string _playGamesApplicationId;
    std::string _webClientId;
    bool _requestEmail = false;
    bool _requestServerAuthCode = false;
    bool _forceRefreshAuthCode = false;
    bool _requestIdToken = false;
    bool _enableDebugLogs = false;
};

// The iOS half; carried for the settings asset, read by nothing on these platforms.
class IosAuthSettings
{
  public:
    static const Engine::Core::FieldList& Fields();

    bool _enableGameCenter = true;
    std::string _appleTeamId;
    std::string _bundleIdentifier;
};

// Authored per-platform sign-in settings, referenced by the framework settings and handed to the sign-in
// registrar unchanged.
class AuthPlatformSettings : public Engine::Assets::Asset
{
  public:
    const AndroidAuthSettings& Android() const { return _android; }
    const IosAuthSettings& Ios() const { return _ios; }

    static const Engine::Core::FieldList& Fields();

    AndroidAuthSettings _android;
    IosAuthSettings _ios;
};

} // namespace DIVovoziDozo::Services::Auth
