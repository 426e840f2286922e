#pragma once

namespace QLX::Playground
{

// The home's types and start-up hooks (every loaded "Main" gets its start-up coordinator), and the links between
// the home and the room.
class HomeModule
{
  public:
    static void RegisterTypes();
};

} // namespace QLX::Playground
