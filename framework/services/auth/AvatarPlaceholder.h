#pragma once

namespace DIVovoziDozo::Services::Auth
{

// The avatar shown while a player has none: a generated head-and-shoulders badge, loadable by name like any
// shipped image ("Avatars/AvatarPlaceholder" as a texture, "Avatars/AvatarPlaceholderSprite" as a sprite).
class AvatarPlaceholder
{
  public:
    static constexpr const char* TexturePath = "Avatars/AvatarPlaceholder";
    static constexpr const char* SpritePath = "Avatars/AvatarPlaceholderSprite";
    static constexpr int Size = 128;

    // Registers both built-in resources; idempotent.
    static void RegisterBuiltIns();
};

} // namespace DIVovoziDozo::Services::Auth
