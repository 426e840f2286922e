/*
 * Supplies the sample's texts by key in English, Italian, French and Spanish. The first lookup
 * fills one table shared by the whole process, from a CSV resource if that is usable and otherwise
 * from the rows compiled in here. Get then reduces the selected locale to a language code, picks
 * the matching column and fills in arguments. The CSV replaces the built-in rows as a whole and is
 * not merged with them, so a key it lacks is shown as the key itself. The shared table has no lock
 * and stays loaded until ResetForTests.
 */
#include "framework/sample/SandboxLocalization.h"

#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/l10n/Locale.h"
#include "platform/l10n/Localization.h"

#include <exception>

namespace DIVovoziDozo::Samples
{

namespace Strings = Engine::Core::Strings;

namespace
{

// The table and the note that loading has been attempted belong together, so that a reset replaces
// both at once.
struct TableState
{
    SandboxLocalization::Table entries;
    // Kept apart from the table because an empty table is a valid outcome: a CSV with just a
    // header parses without error and must not be loaded again at each lookup.
    bool initialized = false;
};

// A static inside the function is created on the first call, so the table can be used from other
// static initialisers without depending on their order. The reference lets EnsureBuilt and
// ResetForTests change the one shared state.
TableState& State()
{
    static TableState state;
    return state;
}

// Holds pointers to string literals, which keeps the built-in list a plain constant array.
// BuiltInTable turns the rows into entries with strings of their own. The field order must match
// the rows of the list.
struct BuiltInRow
{
    const char* key;
    const char* en;
    const char* it;
    const char* fr;
    const char* es;
    // True for texts with placeholders such as {0}. The flag is carried into the entry, but Get
    // does not consult it: whether a text is formatted depends on the arguments passed.
    bool formatted;
};

// Sorted by key. In the French texts the space before the first colon is a no-break space.
const BuiltInRow kBuiltIn[] = {
    {"auth_provider_game_center", "Game Center", "Game Center", "Game Center", "Game Center", false},
    {"auth_provider_google_play", "Google Play Games", "Google Play Games", "Google Play Games", "Google Play Games",
     false},
    {"auth_provider_guest", "Guest", "Ospite", "Invité", "Invitado", false},
    {"collections_demo_info", "Collections Demo\n- Shelf skins\n- Bookmarks\n- Decorations",
     "Demo Collezioni\n- Skin degli scaffali\n- Segnalibri\n- Decorazioni",
     "Démo Collections\n- Habillages d'étagères\n- Marque-pages\n- Décorations",
     "Demo de colecciones\n- Aspectos de estanterías\n- Marcapáginas\n- Decoraciones", false},
    {"collections_hint", "Collect bookmarks and decorations for your library.",
     "Raccogli segnalibri e decorazioni per la tua biblioteca.",
     "Collectionne marque-pages et décorations pour ta bibliothèque.",
     "Colecciona marcapáginas y decoraciones para tu biblioteca.", false},
    {"collections_title", "Collections", "Collezioni", "Collections", "Colecciones", false},
    {"home_daily_reward_hint", "Daily Reward\n\n    Collect the golden bookmark!",
     "Daily Reward\n\n    Ritira il segnalibro dorato!", "Récompense du jour\n\n    Récupère le marque-page doré !",
     "Recompensa diaria\n\n    ¡Recoge el marcapáginas dorado!", false},
    {"home_event_hint", "Event: the Night of the Archives", "Evento: la Notte degli Archivi",
     "Événement : la Nuit des Archives", "Evento: la Noche de los Archivos", false},
    {"home_play_button", "PLAY", "GIOCA", "JOUER", "JUGAR", false},
    {"home_story_teaser", "\"Librarian Mouse\" is waiting for you to tidy the shelves!",
     "\"Topolino bibliotecario\" ti aspetta per riordinare gli scaffali!",
     "« Souris bibliothécaire » t'attend pour ranger les étagères !",
     "¡El \"Ratón bibliotecario\" te espera para ordenar las estanterías!", false},
    {"home_welcome_back", "Welcome back, {0}!", "Bentornato, {0}!", "Bon retour, {0}\u00a0!",
     "¡Bienvenido de nuevo, {0}!", true},
    {"home_welcome_title", "Welcome to the Library", "Benvenuto in Biblioteca", "Bienvenue à la bibliothèque",
     "Bienvenido a la biblioteca", false},
    {"hud_active_slot_none", "Active Slot: <none>", "Slot attivo: <nessuno>", "Slot actif\u00a0: <aucun>",
     "Slot activo: <ninguno>", false},
    {"hud_active_slot_unavailable", "Active Slot: <not available>", "Slot attivo: <non disponibile>",
     "Slot actif\u00a0: <indisponible>", "Slot activo: <no disponible>", false},
    {"hud_active_slot_value", "Active Slot: {0}", "Slot attivo: {0}", "Slot actif\u00a0: {0}", "Slot activo: {0}",
     true},
    {"hud_add_coin_button", "+1 COIN", "+1 MONETA", "+1 PIÈCE", "+1 MONEDA", false},
    {"hud_audio_controls_title", "Audio Controls", "Controlli audio", "Contrôles audio", "Controles de audio", false},
    {"hud_auth_status_signed_in", "{0}: {1}\nID: {2}", "{0}: {1}\nID: {2}", "{0}\u00a0: {1}\nID : {2}",
     "{0}: {1}\nID: {2}", true},
    {"hud_auth_status_signed_out", "{0}: <not signed in>", "{0}: <non connesso>", "{0}\u00a0: <non connecté>",
     "{0}: <no conectado>", true},
    {"hud_back_to_menu", "BACK", "INDIETRO", "RETOUR", "ATRÁS", false},
    {"hud_coins_label", "Coins: {0}", "Monete: {0}", "Pièces\u00a0: {0}", "Monedas: {0}", true},
    {"hud_create_slot", "CREATE", "CREA", "CRÉER", "CREAR", false},
    {"hud_delete_slot", "DELETE", "ELIMINA", "SUPPRIMER", "BORRAR", false},
    {"hud_display_name_placeholder", "Profile name...", "Nome profilo...", "Nom du profil...", "Nombre del perfil...",
     false},
    {"hud_gems_label", "Gems: {0}", "Gemme: {0}", "Gemmes\u00a0: {0}", "Gemas: {0}", true},
    {"hud_guest_status_signed_out", "Guest: <not signed in>", "Ospite: <non connesso>", "Invité : <non connecté>",
     "Invitado: <no conectado>", false},
    {"hud_load", "LOAD", "CARICA", "CHARGER", "CARGAR", false},
    {"hud_login_guest", "LOGIN (Guest)", "LOGIN (Ospite)", "CONNEXION (Invité)", "LOGIN (Invitado)", false},
    {"hud_login_with_provider", "LOGIN ({0})", "LOGIN ({0})", "CONNEXION ({0})", "LOGIN ({0})", true},
    {"hud_music_option_a", "Music A", "Musica A", "Musique A", "Música A", false},
    {"hud_music_status_playing", "Music: {0}", "Musica: {0}", "Musique\u00a0: {0}", "Música: {0}", true},
    {"hud_music_status_stopped", "Music: <stopped>", "Musica: <ferma>", "Musique : <arrêtée>", "Música: <detenida>",
     false},
    {"hud_music_volume", "Music volume", "Volume musica", "Volume musique", "Volumen música", false},
    {"hud_mute_music", "Mute music", "Muta musica", "Couper la musique", "Silenciar música", false},
    {"hud_mute_sfx", "Mute effects", "Muta effetti", "Couper les effets", "Silenciar efectos", false},
    {"hud_play_music", "PLAY MUSIC", "SUONA MUSICA", "JOUER LA MUSIQUE", "TOCAR MÚSICA", false},
    {"hud_play_sfx", "CLICK", "CLIC", "CLIC", "CLIC", false},
    {"hud_profiles_title", "Profiles", "Profili", "Profils", "Perfiles", false},
    {"hud_save_button", "SAVE", "SALVA", "SAUVER", "GUARDAR", false},
    {"hud_set_active", "SET ACTIVE", "ATTIVA", "ACTIVER", "ACTIVAR", false},
    {"hud_sfx_volume", "Effects volume", "Volume effetti", "Volume des effets", "Volumen efectos", false},
    {"hud_sign_out", "SIGN OUT", "ESCI", "DÉCONNEXION", "CERRAR SESIÓN", false},
    {"hud_slot_details_create", "Slot Details: <create a slot to begin>", "Dettagli slot: <crea uno slot per iniziare>",
     "Détails slot : <crée un slot pour commencer>", "Detalles del slot: <crea un slot para empezar>", false},
    {"hud_slot_details_select", "Slot Details: <select a slot>", "Dettagli slot: <seleziona uno slot>",
     "Détails slot : <choisis un slot>", "Detalles del slot: <elige un slot>", false},
    {"hud_slot_details_timestamps", "Slot Details:\nCreated: {0}\nUpdated: {1}\nLast Used: {2}",
     "Dettagli slot:\nCreato: {0}\nAggiornato: {1}\nUltimo uso: {2}",
     "Détails slot\u00a0:\nCréé : {0}\nMis à jour : {1}\nDernier usage : {2}",
     "Detalles del slot:\nCreado: {0}\nActualizado: {1}\nÚltimo uso: {2}", true},
    {"hud_slot_details_unavailable", "Slot Details: SaveSystem unavailable",
     "Dettagli slot: SaveSystem non disponibile", "Détails slot : SaveSystem indisponible",
     "Detalles del slot: SaveSystem no disponible", false},
    {"hud_slot_option_invalid", "<invalid>", "<non valido>", "<invalide>", "<no válido>", false},
    {"hud_slot_option_label", "{0} ({1})", "{0} ({1})", "{0} ({1})", "{0} ({1})", true},
    {"hud_slots_empty_option", "<no slots>", "<nessuno slot>", "<aucun slot>", "<sin slots>", false},
    {"hud_slots_unavailable_option", "<save system unavailable>", "<salvataggi non disponibili>",
     "<sauvegardes indisponibles>", "<guardado no disponible>", false},
    {"hud_stop_music", "STOP", "STOP", "STOP", "PARAR", false},
    {"inbox_demo_info", "Inbox Demo\n- Daily reward\n- Event compensation\n- Tarnwick Labs messages",
     "Demo Posta\n- Premio giornaliero\n- Compensazione evento\n- Messaggi Tarnwick Labs",
     "Démo Messagerie\n- Récompense du jour\n- Compensation d'événement\n- Messages de Tarnwick Labs",
     "Demo de buzón\n- Recompensa diaria\n- Compensación de evento\n- Mensajes de Tarnwick Labs", false},
    {"inbox_messages_hint", "• Daily gift\n• Event compensation\n• Tarnwick Labs message",
     "• Regalo quotidiano\n• Compensazione evento\n• Messaggio Tarnwick Labs",
     "• Cadeau du jour\n• Compensation d'événement\n• Message de Tarnwick Labs",
     "• Regalo diario\n• Compensación de evento\n• Mensaje de Tarnwick Labs", false},
    {"inbox_title", "Inbox", "Posta in arrivo", "Messagerie", "Buzón de entrada", false},
    {"mainmenu_popup_message", "Simple popup from main menu", "Popup semplice dal menu principale",
     "Popup simple du menu principal", "Ventana simple del menú principal", false},
    {"map_lock_hint", "🔒 Earn ★★★ to open the next shelf", "🔒 Ottieni ★★★ per aprire il prossimo scaffale",
     "🔒 Obtiens ★★★ pour ouvrir l'étagère suivante", "🔒 Consigue ★★★ para abrir la siguiente estantería", false},
    {"map_play_next_level", "PLAY NEXT LEVEL", "GIOCA IL PROSSIMO LIVELLO", "JOUER LE NIVEAU SUIVANT",
     "JUGAR EL SIGUIENTE NIVEL", false},
    {"map_shelf_one", "📚 Shelf 1 — ★★☆ (Player)", "📚 Scaffale 1 — ★★☆ (Player)", "📚 Étagère 1 — ★★☆ (Player)",
     "📚 Estantería 1 — ★★☆ (Player)", false},
    {"map_shelf_two", "📚 Shelf 2 — ★★★ (Player)", "📚 Scaffale 2 — ★★★ (Player)", "📚 Étagère 2 — ★★★ (Player)",
     "📚 Estantería 2 — ★★★ (Player)", false},
    {"map_tip", "Complete every level to unlock the next archive.",
     "Completa ogni livello per sbloccare il prossimo archivio.",
     "Termine chaque niveau pour débloquer l'archive suivante.",
     "Completa cada nivel para desbloquear el siguiente archivo.", false},
    {"map_zone_label", "Zone: Reading Room", "Zona: Sala Lettura", "Zone : Salle de lecture", "Zona: Sala de lectura",
     false},
    {"nav_collections_short", "COLL.", "COLLEZ.", "COLL.", "COLEC.", false},
    {"nav_home", "HOME", "HOME", "ACCUEIL", "INICIO", false},
    {"nav_inbox", "INBOX", "POSTA", "MESSAGES", "BUZÓN", false},
    {"nav_map", "MAP", "MAPPA", "CARTE", "MAPA", false},
    {"nav_shop", "SHOP", "NEGOZIO", "BOUTIQUE", "TIENDA", false},
    {"options_close", "CLOSE", "CHIUDI", "FERMER", "CERRAR", false},
    {"options_language_hint", "Choose the language of the sample", "Scegli la lingua del sample",
     "Choisis la langue de l'exemple", "Elige el idioma del ejemplo", false},
    {"options_language_label", "Language", "Lingua", "Langue", "Idioma", false},
    {"options_title", "Options", "Opzioni", "Options", "Opciones", false},
    {"overlay_cancel", "CANCEL LOADING", "ANNULLA CARICAMENTO", "ANNULER LE CHARGEMENT", "CANCELAR CARGA", false},
    {"overlay_loading", "Loading...", "Caricamento...", "Chargement...", "Cargando...", false},
    {"popup_cancel", "CANCEL", "ANNULLA", "ANNULER", "CANCELAR", false},
    {"popup_confirm", "CONFIRM", "CONFERMA", "CONFIRMER", "CONFIRMAR", false},
    {"popup_title", "Popup", "Popup", "Fenêtre", "Ventana", false},
    {"prelevel_back_home", "BACK HOME", "TORNA ALLA HOME", "RETOUR À L'ACCUEIL", "VOLVER AL INICIO", false},
    {"prelevel_objectives_hint", "• Score: 30,000\n• Combo: x3\n• Time: 2:00",
     "• Punteggio: 30.000\n• Combo: x3\n• Tempo: 2:00", "• Score : 30 000\n• Combo : x3\n• Temps : 2:00",
     "• Puntuación: 30.000\n• Combo: x3\n• Tiempo: 2:00", false},
    {"prelevel_objectives_title", "Level Objectives", "Obiettivi del livello", "Objectifs du niveau",
     "Objetivos del nivel", false},
    {"prelevel_start_level", "START LEVEL", "INIZIA LIVELLO", "COMMENCER LE NIVEAU", "EMPEZAR NIVEL", false},
    {"prelevel_watch_ad", "WATCH AD", "GUARDA VIDEO", "VOIR UNE PUB", "VER ANUNCIO", false},
    {"profile_default_name", "Librarian", "Bibliotecario", "Bibliothécaire", "Bibliotecario", false},
    {"profile_fallback_player", "Player", "Giocatore", "Joueur", "Jugador", false},
    {"shop_demo_info", "Shop Demo\n- Booster x3\n- Starter Pack\n- Remove Ads",
     "Demo Negozio\n- Booster x3\n- Pacchetto iniziale\n- Rimuovi pubblicità",
     "Démo Boutique\n- Booster x3\n- Pack de départ\n- Sans publicité",
     "Demo de tienda\n- Potenciador x3\n- Paquete inicial\n- Quitar anuncios", false},
    {"shop_offers_list", "• Booster x3\n• Starter Pack\n• Remove Ads",
     "• Booster x3\n• Pacchetto iniziale\n• Rimuovi pubblicità", "• Booster x3\n• Pack de départ\n• Sans publicité",
     "• Potenciador x3\n• Paquete inicial\n• Quitar anuncios", false},
    {"shop_play_now", "PLAY NOW", "GIOCA ORA", "JOUER MAINTENANT", "JUGAR YA", false},
    {"shop_title", "Library Shop", "Negozio della Biblioteca", "Boutique de la bibliothèque", "Tienda de la biblioteca",
     false},
};

// Reads the optional sixth CSV column. Case and surrounding spaces do not matter, so " Yes "
// counts as true, while an empty field, "0" or "on" count as false.
bool IsTrueFlag(const std::string& field)
{
    const std::string flag = Strings::ToLowerInvariant(Strings::Trim(field));
    return flag == "1" || flag == "true" || flag == "yes" || flag == "y";
}

// Rows of fields: quotes may start anywhere in a field and hold commas, line breaks and doubled quotes.
std::vector<std::vector<std::string>> ReadRows(const std::string& text)
{
    // Goes through the text once, byte by byte, collecting a field, then a row, then the list of
    // rows. The characters it looks for are plain ASCII, whose values do not occur inside longer
    // UTF-8 sequences, so accented letters and symbols pass through intact.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // Lives outside the loop because a quoted part can run over several lines. If a closing quote
    // is missing, everything up to the end of the text falls into the same field.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Inside quotes, commas and line breaks are ordinary text, so this branch comes first and
        // skips the separator tests below.
        if (quoted)
        {
            if (c == '"')
            {
                // Two quotes in a row stand for one quote character, and the second is skipped so
                // that it does not close the field. For example, "say ""hi""" gives say "hi": each
                // inner pair adds one quote, and the final single quote ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"')
                {
                    field += '"';
                    ++i;
                }
                else
                    quoted = false;
            }
            else
                field += c;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == ',')
        {
            // A moved-from string is valid but its content is unspecified, so it is cleared before
            // the next field is collected. The same goes for the row below.
            row.push_back(std::move(field));
            field.clear();
        }
        else if (c == '\n')
        {
            // A line break ends the field as well as the row, so each stored row has at least one
            // field. TryParseCsv relies on this when it takes the first field without a check. A
            // blank line becomes a row with one empty field.
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        }
        else if (c != '\r')
            field += c;
    }
    // The last row has no line break to close it, so it is stored here. Carriage returns outside
    // quotes were dropped in the loop, which makes both common line endings read alike.
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
    // A text ending in a line break leaves one empty field behind it.
    if (!rows.empty() && rows.back().size() == 1 && rows.back().front().empty())
        rows.pop_back();
    return rows;
}

} // namespace

// Takes the texts by value and moves them in, so temporaries made from literals or CSV fields are
// not copied a second time. The order en, it, fr, es is the order of the CSV columns.
SandboxLocalization::Entry::Entry(std::string en, std::string it, std::string fr, std::string es, bool formatted)
    : En(std::move(en)), It(std::move(it)), Fr(std::move(fr)), Es(std::move(es)), IsFormatted(formatted)
{
}

// Expects a two-letter code in lower case, as ResolveLocaleCode returns for the sample's
// languages. A code without a column, such as "de", gets English. An empty cell is returned as it
// is and does not fall back to English. The reference points into the entry and is valid as long
// as the entry is.
const std::string& SandboxLocalization::Entry::Resolve(const std::string& localeCode) const
{
    if (localeCode == "it")
        return It;
    if (localeCode == "fr")
        return Fr;
    if (localeCode == "es")
        return Es;
    return En;
}

// Makes a new table from the compiled-in rows on each call. Should a key occur twice, the later
// row wins, as in the CSV.
SandboxLocalization::Table SandboxLocalization::BuiltInTable()
{
    Table table;
    for (const BuiltInRow& row : kBuiltIn)
        table[row.key] = Entry(row.en, row.it, row.fr, row.es, row.formatted);
    return table;
}

// Returns false just for a header that is missing or too short. Other findings are added to issues
// while parsing goes on, so true can come with warnings. The table is emptied first, but issues is
// not, so a caller should pass in an empty list.
bool SandboxLocalization::TryParseCsv(const std::string& text, Table& table, std::vector<std::string>& issues)
{
    table.clear();
    const auto rows = ReadRows(text);
    // The header is checked by its number of fields and not by their names. Columns are read by
    // position, so a file with reordered columns would pass and put texts under the wrong
    // language.
    if (rows.empty() || rows.front().size() < 5)
    {
        issues.push_back("Header must contain at least key,en,it,fr,es");
        return false;
    }
    // Starts at 1 to leave out the header.
    for (std::size_t r = 1; r < rows.size(); ++r)
    {
        const auto& fields = rows[r];
        // The key is trimmed, but the texts are not, so their leading and trailing spaces count.
        // Rows with an empty key, blank lines among them, are skipped without a warning.
        const std::string key = Strings::Trim(fields.front());
        if (key.empty())
            continue;
        // Rows may be shorter than the header: a missing text becomes empty and a missing flag
        // becomes false. A row with key and English text alone therefore gives empty Italian,
        // French and Spanish.
        auto column = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
        // Reports the repeat and lets the later row win. With a key in rows 2 and 4, r is 3 at the
        // second one, so the message says row 4 and the text of row 4 is kept. The number counts
        // the header as row 1 and counts rows, not lines, so line breaks within quotes make the
        // two differ.
        if (table.count(key) != 0)
            issues.push_back(Engine::Core::Format("Duplicate key '{0}' (row {1})", key, static_cast<int>(r + 1)));
        table[key] = Entry(column(1), column(2), column(3), column(4), IsTrueFlag(column(5)));
    }
    return true;
}

// Fills the shared table on the first call and does nothing afterwards. Each way out leaves a
// usable table, either the parsed one or the built-in one.
void SandboxLocalization::EnsureBuilt()
{
    TableState& state = State();
    if (state.initialized)
        return;
    // Set before loading starts, so a failed load is not repeated at each lookup, and a lookup
    // made while loading is under way does not start a second load.
    state.initialized = true;
    try
    {
        Engine::Assets::TextAsset* asset = Engine::Assets::Resources::LoadText(ResourceName);
        const std::string text = asset != nullptr ? asset->Text() : std::string();
        // A missing asset and a blank one are treated alike, and neither is logged: the built-in
        // rows are a normal source, not an error case.
        if (Strings::IsNullOrWhiteSpace(text))
        {
            state.entries = BuiltInTable();
            return;
        }
        // Parsing goes into a local table, so the shared one is not left half filled if something
        // throws on the way.
        Table parsed;
        std::vector<std::string> issues;
        const bool ok = TryParseCsv(text, parsed, issues);
        // Logged as one message with a line per issue, and before the result is looked at, so that
        // duplicates in an accepted file are reported as well.
        if (!issues.empty())
            Engine::Core::Log::Warning("[DIVovoziDozo] Sandbox localization CSV warnings:\n" +
                                       Strings::Join("\n", issues));
        state.entries = ok ? std::move(parsed) : BuiltInTable();
    }
    catch (const std::exception& error)
    {
        // A failure to load or parse costs the CSV texts but does not reach the caller, so screens
        // can still be built from the built-in rows.
        Engine::Core::Log::Warning(std::string("[DIVovoziDozo] Failed to load sandbox localization CSV: ") +
                                   error.what());
        state.entries = BuiltInTable();
    }
}

// The way to the table for readers, because it loads on demand. The returned reference is to the
// shared table, so do not keep references to its entries across ResetForTests.
const SandboxLocalization::Table& SandboxLocalization::Entries()
{
    EnsureBuilt();
    return State().entries;
}

// Reduces the selected locale to the form Resolve compares with. Without a locale, or with a blank
// code, the answer is "en".
std::string SandboxLocalization::ResolveLocaleCode()
{
    const Engine::L10n::LocalePtr locale = Engine::L10n::Localization::SelectedLocale();
    if (!locale)
        return "en";
    std::string code = Strings::ToLowerInvariant(Strings::Trim(locale->Code()));
    if (code.empty())
        return "en";
    // Drops the region by keeping the first two characters: "fr-CA" becomes "fr-ca" and then "fr".
    // Two-letter codes stay as they are. The result is not checked against the table's languages;
    // "de-DE" gives "de", for which Resolve returns English.
    if (code.size() >= 3)
        code = code.substr(0, 2);
    return code;
}

// The language is determined anew at each call, so a change of locale shows in the next text
// without reloading the table. The result is a copy and does not depend on the table afterwards.
std::string SandboxLocalization::Get(const std::string& entryKey, const Engine::L10n::LocalArguments& arguments)
{
    if (entryKey.empty())
        return {};
    const Table& table = Entries();
    const auto found = table.find(entryKey);
    // An unknown key is returned as its own text, which makes a missing entry visible on screen
    // instead of leaving a gap. Both sides are references to strings that outlive this call's use
    // of them, so nothing is copied here.
    const std::string& text = found != table.end() ? found->second.Resolve(ResolveLocaleCode()) : entryKey;
    // Without arguments the text is returned untouched, placeholders included: home_welcome_back
    // would read "Welcome back, {0}!".
    if (arguments.empty())
        return text;
    try
    {
        // Formatting applies to whatever was found, even a key standing in for its text. If the
        // placeholders do not fit the arguments and a FormatError is raised, the raw text is
        // returned; other exceptions pass on to the caller.
        return Engine::L10n::FormatArguments(text, arguments);
    }
    catch (const Engine::Core::FormatError&)
    {
        return text;
    }
}

// Assigning a fresh state empties the table and clears the initialized mark together, so the next
// lookup reads the resource again. Clearing the table alone would leave every key unresolved.
void SandboxLocalization::ResetForTests()
{
    State() = TableState();
}

} // namespace DIVovoziDozo::Samples
