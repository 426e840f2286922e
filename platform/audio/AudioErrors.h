#pragma once

#include "platform/audio/AudioResult.h"
#include "platform/core/Errors.h"

#include <string>

namespace Engine::Audio
{

// A bank that is missing or unreadable; carries the bank name and the middleware's result code.
class BankLoadError : public Core::Error
{
  public:
    BankLoadError(std::string bankName, Result code, std::string detail = {});

    const std::string& BankName() const { return _bankName; }
    Result Code() const { return _code; }

  private:
    std::string _bankName;
    Result _code;
};

// An event or snapshot path (or reference) found in no loaded bank.
class EventNotFoundError : public Core::Error
{
  public:
    explicit EventNotFoundError(std::string path);

    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

class BusNotFoundError : public Core::Error
{
  public:
    explicit BusNotFoundError(std::string path);

    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

class VcaNotFoundError : public Core::Error
{
  public:
    explicit VcaNotFoundError(std::string path);

    const std::string& Path() const { return _path; }

  private:
    std::string _path;
};

} // namespace Engine::Audio
