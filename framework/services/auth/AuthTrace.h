#pragma once

#include <string_view>

namespace DIVovoziDozo::Services::Auth
{

// The sign-in trace: every line starts "[DIVOVOZIDOZO_AUTH_TRACE] ". Callers never pass tokens or codes.
class AuthTrace
{
  public:
    static constexpr const char* Tag = "[DIVOVOZIDOZO_AUTH_TRACE] ";
    static void Log(std::string_view message);
    static void Warn(std::string_view message);
};

} // namespace DIVovoziDozo::Services::Auth
