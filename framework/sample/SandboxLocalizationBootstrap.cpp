/*
 * Turns labels authored with fixed texts into labels driven by keys. Apply walks the plain labels
 * under a root, FindKey looks each text up in a map that is built once from the mapping list, and
 * a match puts a SandboxLocalizedText holding the key on the label's object. Map keys and label
 * texts go through the same Normalize, so spacing, carriage returns and case don't stop a match.
 * The added component then rewrites the label, so the authored text is only needed until the first
 * match.
 */
#include "framework/sample/SandboxLocalizationBootstrap.h"

#include "framework/sample/SandboxLocalizedText.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"

#include <map>

namespace DIVovoziDozo::Samples
{

namespace Strings = Engine::Core::Strings;

namespace
{

// Compares single ASCII bytes, so the multi-byte characters in the authored texts, such as "★" or
// "•", pass through whole. '\r' is absent because Normalize drops it before asking.
bool IsSpaceButNotLineBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Filled on first use and shared by later lookups. Its keys are already normalised, so a lookup
// must normalise its text as well or it will miss.
const std::map<std::string, std::string, Engine::Core::OrdinalIgnoreCaseLess>& NormalizedTextToKey()
{
    static const auto map = []
    {
        std::map<std::string, std::string, Engine::Core::OrdinalIgnoreCaseLess> built;
        // emplace keeps the entry already there, so if two authored texts become equal after
        // normalising and ignoring case, the earlier row of the mapping list wins.
        for (const auto& [text, key] : SandboxLocalizationBootstrap::TextMappings())
            built.emplace(SandboxLocalizationBootstrap::Normalize(text), key);
        return built;
    }();
    return map;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& SandboxLocalizationBootstrap::TextMappings()
{
    // The left side is only compared with label texts, never shown by this class; it has to follow
    // the scene's wording, while spacing may differ. The daily reward row, for instance, is stored
    // in the map with one space before "Ritira" instead of four, but with both line breaks kept.
    static const std::vector<std::pair<std::string, std::string>> mappings = {
        {"COLLEZ.", "nav_collections_short"},
        {"POSTA", "nav_inbox"},
        {"Collezioni", "collections_title"},
        {"HOME", "nav_home"},
        {"Raccogli segnalibri e decorazioni per la tua biblioteca.", "collections_hint"},
        {"MAPPA", "nav_map"},
        {"NEGOZIO", "nav_shop"},
        {"Benvenuto in Biblioteca", "home_welcome_title"},
        {"Gems: 0", "hud_gems_label"},
        {"Daily Reward\n\n    Ritira il segnalibro dorato!", "home_daily_reward_hint"},
        {"Evento: la Notte degli Archivi", "home_event_hint"},
        {"Coins: 0", "hud_coins_label"},
        {"\"Topolino bibliotecario\" ti aspetta per riordinare gli scaffali!", "home_story_teaser"},
        {"GIOCA", "home_play_button"},
        {"Nome profilo...", "hud_display_name_placeholder"},
        {"Profili", "hud_profiles_title"},
        {"+1 MONETA", "hud_add_coin_button"},
        {"<nessuno slot>", "hud_slots_empty_option"},
        {"Muta musica", "hud_mute_music"},
        {"SALVA", "hud_save_button"},
        {"Muta effetti", "hud_mute_sfx"},
        {"ELIMINA", "hud_delete_slot"},
        {"Controlli audio", "hud_audio_controls_title"},
        {"Dettagli slot: <crea uno slot per iniziare>", "hud_slot_details_create"},
        {"Slot attivo: <nessuno>", "hud_active_slot_none"},
        {"LOGIN (Ospite)", "hud_login_guest"},
        {"STOP", "hud_stop_music"},
        {"INDIETRO", "hud_back_to_menu"},
        {"Musica: <ferma>", "hud_music_status_stopped"},
        {"SUONA MUSICA", "hud_play_music"},
        {"CREA", "hud_create_slot"},
        {"Volume musica", "hud_music_volume"},
        {"Musica A", "hud_music_option_a"},
        {"Volume effetti", "hud_sfx_volume"},
        {"Ospite: <non connesso>", "hud_guest_status_signed_out"},
        {"ESCI", "hud_sign_out"},
        {"ATTIVA", "hud_set_active"},
        {"CARICA", "hud_load"},
        {"CLIC", "hud_play_sfx"},
        {"Posta in arrivo", "inbox_title"},
        {"• Regalo quotidiano\n• Compensazione evento\n• Messaggio Tarnwick Labs", "inbox_messages_hint"},
        {"📚 Scaffale 2 — ★★★ (Player)", "map_shelf_two"},
        {"GIOCA IL PROSSIMO LIVELLO", "map_play_next_level"},
        {"🔒 Ottieni ★★★ per aprire il prossimo scaffale", "map_lock_hint"},
        {"📚 Scaffale 1 — ★★☆ (Player)", "map_shelf_one"},
        {"Zona: Sala Lettura", "map_zone_label"},
        {"Completa ogni livello per sbloccare il prossimo archivio.", "map_tip"},
        {"GUARDA VIDEO", "prelevel_watch_ad"},
        {"INIZIA LIVELLO", "prelevel_start_level"},
        {"TORNA ALLA HOME", "prelevel_back_home"},
        {"Obiettivi del livello", "prelevel_objectives_title"},
        {"• Punteggio: 30.000\n• Combo: x3\n• Tempo: 2:00", "prelevel_objectives_hint"},
        {"ANNULLA CARICAMENTO", "overlay_cancel"},
        {"Loading...", "overlay_loading"},
        {"GIOCA ORA", "shop_play_now"},
        {"• Booster x3\n• Pacchetto iniziale\n• Rimuovi pubblicità", "shop_offers_list"},
        {"Negozio della Biblioteca", "shop_title"},
        {"Demo Negozio\n- Booster x3\n- Pacchetto iniziale\n- Rimuovi pubblicità", "shop_demo_info"},
        {"CONFERMA", "popup_confirm"},
        {"Popup", "popup_title"},
        {"ANNULLA", "popup_cancel"},
    };
    return mappings;
}

// Copies byte by byte and writes one space for the first character of a blank run. " Gems:\t 0\r"
// becomes " Gems: 0" in the loop, since the tab gives the space and the blank after it is skipped,
// and "Gems: 0" after the trim.
std::string SandboxLocalizationBootstrap::Normalize(const std::string& text)
{
    if (Strings::IsNullOrWhiteSpace(text))
        return {};
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    for (char c : text)
    {
        // Leaves inRun as it is, so a '\r' between two blanks doesn't split the run into two
        // spaces.
        if (c == '\r')
            continue;
        if (IsSpaceButNotLineBreak(c))
        {
            if (!inRun)
                out += ' ';
            inRun = true;
            continue;
        }
        // Line breaks come here too and end the run: "a \n b" keeps a space on both sides of the
        // break.
        inRun = false;
        out += c;
    }
    return Strings::Trim(out);
}

std::string SandboxLocalizationBootstrap::FindKey(const std::string& labelText)
{
    const auto& map = NormalizedTextToKey();
    // A blank label normalises to an empty string, which no row of the list produces, so it ends
    // up as "no key" like any unknown text.
    const auto found = map.find(Normalize(labelText));
    return found != map.end() ? found->second : std::string();
}

void SandboxLocalizationBootstrap::Apply(Engine::World::SceneObject* root)
{
    if (root == nullptr)
        return;
    for (Engine::UI::TextLabel* label : root->GetAllInChildren<Engine::UI::TextLabel>(Engine::World::Inactive::Include))
    {
        if (label->Text().empty())
            continue;
        // The key has to be found before SetEntry below, which replaces the text it is derived
        // from.
        const std::string key = FindKey(label->Text());
        if (key.empty())
            continue;
        // An existing component is reused, so running Apply twice over a scene doesn't stack
        // several of them on one object.
        auto* localized = label->Object().GetComponent<SandboxLocalizedText>();
        if (localized == nullptr)
            localized = label->Object().AddComponent<SandboxLocalizedText>();
        // SetEntry shows the text at once and also clears arguments the component held before.
        if (localized != nullptr)
            localized->SetEntry(key, {});
    }
}

} // namespace DIVovoziDozo::Samples
