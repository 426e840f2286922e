#pragma once

namespace QLX::Playground
{

// The home's start-up hooks: every loaded "Main" gets its start-up coordinator.
class HomeModule
{
  public:
    static void RegisterTypes();
};

} // namespace QLX::Playground
