#pragma once

namespace Engine::PlayGames
{

// The explicit client configuration older plugin versions need before activation. Only some plugin shapes have
// it (PlayGames::HasClientConfiguration); making a builder in the others throws NotSupportedError.
class PlayGamesClientConfiguration
{
  public:
    class Builder
    {
      public:
        Builder();
        Builder& RequestEmail();
        Builder& RequestIdToken();
        Builder& RequestServerAuthCode(bool forceRefresh);
        PlayGamesClientConfiguration Build() const;

      private:
        bool _email = false;
        bool _idToken = false;
        bool _serverAuthCode = false;
        bool _forceRefresh = false;
    };

    bool RequestsEmail() const { return _email; }
    bool RequestsIdToken() const { return _idToken; }
    bool RequestsServerAuthCode() const { return _serverAuthCode; }
    bool ForceRefresh() const { return _forceRefresh; }

  private:
    bool _email = false;
    bool _idToken = false;
    bool _serverAuthCode = false;
    bool _forceRefresh = false;
};

} // namespace Engine::PlayGames
