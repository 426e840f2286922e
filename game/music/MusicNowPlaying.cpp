/*
 * Provides a debug command that logs what the music player is doing, built from its two track
 * slots and its channel settings.
 */
#include "game/music/MusicNowPlaying.h"

#include "framework/audio/FmodMusicPlayer.h"
#include "platform/audio/EventInstance.h"
#include "platform/core/DebugCommands.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace QLX::Audio
{

namespace
{

std::string Slot(const DIVovoziDozo::Audio::FmodMusicPlayer::MusicInstance& slot)
{
    // An unused slot is never queried and prints "none", which keeps it apart from a used slot
    // that has stopped. A weight of 0.5 prints as 0.50.
    Engine::Audio::PlaybackState state = Engine::Audio::PlaybackState::Stopped;
    if (slot.InUse())
        slot.Instance.getPlaybackState(state);
    return Engine::Core::Format("'{0}' weight={1:0.00} state={2}", slot.TrackId, slot.Weight,
                                slot.InUse() ? Engine::Audio::PlaybackStateName(state) : "none");
}

} // namespace

std::string MusicNowPlaying::Describe()
{
    auto* player = DIVovoziDozo::Audio::FmodMusicPlayer::Instance();
    if (player == nullptr)
        return "[MusicNowPlaying] no music player.";
    return "[MusicNowPlaying] current=" + Slot(player->Current()) + " next=" + Slot(player->Next()) +
           Engine::Core::Format(" channelVolume={0:0.00} muted={1}", player->ChannelVolume(), player->ChannelMuted());
}

void MusicNowPlaying::Register()
{
    // Music object creation may run again, and this keeps the command from being registered twice.
    if (Engine::Core::DebugCommands::Has(Command))
        return;
    // Describe runs when the command is called, so the log shows the state at that moment.
    Engine::Core::DebugCommands::Register(Command, [] { Engine::Core::Log::Info(Describe()); });
}

} // namespace QLX::Audio
