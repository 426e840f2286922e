/*
 * Builds a full set of HUD controls on a canvas and hands them to a driver, so that tests can work
 * the driver without the real HUD screen. The constructor creates the widgets through the sample's
 * widget helpers and keeps their addresses; LendTo copies those addresses into the driver's public
 * fields and then has the driver refresh itself. Controls owns none of the widgets, so its
 * pointers are good only while the canvas and its children exist. A control added here needs a
 * member in the header, a line in the constructor and a line in LendTo.
 */
#include "tests/framework/sample/SampleTestSupport.h"

#include "framework/sample/CoreSandboxWidgets.h"

namespace DIVovoziDozo::Samples::Testing
{

namespace W = Widgets;

Controls::Controls(Engine::World::SceneObject& canvas)
{
    // The labels that show state start with an empty text, so whatever a test reads from them
    // later was written by the driver.
    coins = &W::Label(canvas, "Coins", "", {300, 1480}, {540, 80}, 48);
    add = &W::Button(canvas, "Add", "+1", {200, 1385}, {300, 84});
    save = &W::Button(canvas, "Save", "SAVE", {540, 1385}, {300, 84});
    load = &W::Button(canvas, "Load", "LOAD", {880, 1385}, {300, 84});
    slots = &W::Dropdown(canvas, "Slots", {650, 1290}, {760, 80});
    slotName = &W::Input(canvas, "SlotName", "", {370, 1195}, {680, 80});
    create = &W::Button(canvas, "Create", "CREATE", {880, 1195}, {320, 80});
    setActive = &W::Button(canvas, "SetActive", "SET", {370, 1105}, {680, 80});
    remove = &W::Button(canvas, "Delete", "DELETE", {880, 1105}, {320, 80});
    activeSlot = &W::Label(canvas, "ActiveSlot", "", {540, 1025}, {1000, 60}, 36);
    slotDetails = &W::Label(canvas, "SlotDetails", "", {540, 905}, {1000, 170}, 32);
    authStatus = &W::Label(canvas, "AuthStatus", "", {540, 770}, {1000, 90}, 34);
    login = &W::Button(canvas, "Login", "LOGIN", {300, 680}, {520, 84});
    signOut = &W::Button(canvas, "SignOut", "SIGN OUT", {800, 680}, {400, 84});
    musicStatus = &W::Label(canvas, "MusicStatus", "", {760, 590}, {560, 60}, 34);
    playMusic = &W::Button(canvas, "PlayMusic", "PLAY", {250, 500}, {440, 84});
    stopMusic = &W::Button(canvas, "StopMusic", "STOP", {630, 500}, {280, 84});
    playSfx = &W::Button(canvas, "PlaySfx", "CLICK", {900, 500}, {220, 84});
    musicVolume = &W::Slider(canvas, "MusicVolume", {530, 410}, {380, 36});
    musicMute = &W::Toggle(canvas, "MuteMusic", "Mute", {870, 410}, {300, 64});
    sfxVolume = &W::Slider(canvas, "SfxVolume", {530, 320}, {380, 36});
    sfxMute = &W::Toggle(canvas, "MuteSfx", "Mute", {870, 320}, {300, 64});
}

// Only pointers are copied, so the method can be const and can be called again. Each call
// overwrites what the driver held in these fields.
void Controls::LendTo(CoreSandboxDriver& driver) const
{
    driver.CurrencyText = coins;
    driver.AddButton = add;
    driver.SaveButton = save;
    driver.LoadButton = load;
    driver.SlotDropdown = slots;
    driver.SlotNameInput = slotName;
    driver.CreateSlotButton = create;
    driver.SetActiveSlotButton = setActive;
    driver.DeleteSlotButton = remove;
    driver.ActiveSlotLabel = activeSlot;
    driver.SlotDetailsLabel = slotDetails;
    driver.GuestLoginButton = login;
    driver.SignOutButton = signOut;
    driver.AuthStatusText = authStatus;
    driver.PlayMusicButton = playMusic;
    driver.StopMusicButton = stopMusic;
    driver.PlaySfxButton = playSfx;
    driver.MusicVolumeSlider = musicVolume;
    driver.SfxVolumeSlider = sfxVolume;
    driver.MusicMuteToggle = musicMute;
    driver.SfxMuteToggle = sfxMute;
    driver.MusicStatusText = musicStatus;
    // Both refreshes come after the last assignment, because they work on the controls just lent;
    // run earlier, they would see the fields as they were before.
    driver.RefreshUiBindings();
    driver.RefreshAuthStatus();
}

} // namespace DIVovoziDozo::Samples::Testing
