#include "platform/assets/Asset.h"

namespace Engine::Assets
{

Asset::Asset() : _life(std::make_shared<detail::AssetLife>()) {}

// A copy is another asset: its own life and id.
Asset::Asset(const Asset& other) : Core::Object(other), _name(other._name), _life(std::make_shared<detail::AssetLife>())
{
}

Asset& Asset::operator=(const Asset& other)
{
    Core::Object::operator=(other);
    _name = other._name;
    return *this;
}

Asset::~Asset()
{
    _life->alive = false;
}

} // namespace Engine::Assets
