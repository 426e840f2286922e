#pragma once

namespace DIVovoziDozo
{

// Marker of every framework service interface and of every class registered in ServicesLocator under its own
// type.
class IService
{
  public:
    virtual ~IService() = default;

  protected:
    IService() = default;
    IService(const IService&) = default;
    IService& operator=(const IService&) = default;
};

} // namespace DIVovoziDozo
