#pragma once

#include "framework/services/tutorial/TutorialTriggerDefinition.h"
#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/engine/TemplateRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Sprite;
}

namespace QLX::Tutorials
{

// What one tutorial popup shows, handed to the popup as its context. Texts given as none read as empty.
class TutorialInstructionPopupData
{
  public:
    TutorialInstructionPopupData(std::string tutorialId, Engine::Assets::AssetRef<Engine::UI::Sprite> image,
                                 std::string title, std::string body, std::string confirmLabel);

    const std::string& TutorialId() const { return _tutorialId; }
    Engine::UI::Sprite* Image() const { return _image.Get(); }
    const std::string& Title() const { return _title; }
    const std::string& Body() const { return _body; }
    const std::string& ConfirmLabel() const { return _confirmLabel; }

  private:
    std::string _tutorialId;
    Engine::Assets::AssetRef<Engine::UI::Sprite> _image;
    std::string _title;
    std::string _body;
    std::string _confirmLabel;
};

// One tutorial: the trigger that shows it, whether a player sees it once, its rank among tutorials of that
// trigger, and the popup's texts (string-table keys with texts to fall back on) and picture.
struct TutorialPopupEntry
{
    static constexpr const char* DefaultLocalizationTable = "QuillmereQuest_UI";

    std::string tutorialId;
    std::string triggerId;
    bool showOnce = true;
    std::int32_t priority = 0;
    std::string localizationTable = DefaultLocalizationTable;
    std::string titleKey;
    std::string bodyKey;
    std::string confirmLabelKey;
    Engine::Assets::AssetRef<Engine::UI::Sprite> image;
    std::string title;
    std::string body;
    std::string confirmLabel = "OK";

    // Trimmed; empty for none.
    std::string TutorialId() const;
    std::string TriggerId() const;
    bool ShowOnce() const { return showOnce; }
    bool IsValid() const;

    DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition ToDefinition() const;
    TutorialInstructionPopupData ToPopupData() const;
    // The table's text for the key when the localisation is ready and has a real translation; otherwise the
    // fallback, or the key itself when the fallback is blank. Never waits for the localisation to load.
    std::string ResolveLocalized(const std::string& key, const std::string& fallback) const;

    static const Engine::Core::FieldList& Fields();
};

// The game's tutorials ("Tutorial/TutorialPopupCatalog"): one popup template for all and the entries in authored
// order.
class TutorialPopupCatalog : public Engine::Assets::Asset
{
  public:
    static constexpr const char* ResourcesPath = "Tutorial/TutorialPopupCatalog";

    const Engine::World::TemplateRef& PopupPrefab() const { return popupPrefab; }
    const std::vector<TutorialPopupEntry>& Entries() const { return entries; }

    // One definition per valid entry, in catalog order; entries sharing a tutorial id each give one.
    std::vector<DIVovoziDozo::Services::Tutorial::TutorialTriggerDefinition> BuildDefinitions() const;

    static const Engine::Core::FieldList& Fields();

    Engine::World::TemplateRef popupPrefab;
    std::vector<TutorialPopupEntry> entries;
};

} // namespace QLX::Tutorials
