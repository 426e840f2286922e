/*
 * Shows recent engine log messages on a label and sets up a bottom navigation bar from a list of
 * entries. The viewer listens to the log between OnEnable and OnDisable; a message gets a prefix
 * for its type, joins a bounded queue, and the whole queue is written to the label again. The
 * navigation initializer does its work once, in OnCreate: it finds or adds the controller, gives
 * the entries' buttons their bindings, and fills in markers, tints and label keys. The controller
 * has to refresh its item list after the bindings exist, and localization is applied last.
 */
#include "framework/sample/CoreSandboxEventViewer.h"

#include "framework/sample/SandboxLocalizationBootstrap.h"
#include "framework/sample/SandboxLocalizedText.h"
#include "framework/ui/BottomNavigationController.h"
#include "framework/ui/BottomNavigationItemBinding.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace DIVovoziDozo::Samples
{

// ---- event viewer -----------------------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxEventViewer::Fields()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The strings are the names the fields are known by, separate from the C++
    // identifiers.
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<CoreSandboxEventViewer>()
                                                    .Add("_output", &CoreSandboxEventViewer::_output)
                                                    .Add("_maxLines", &CoreSandboxEventViewer::_maxLines);
    return list;
}

void CoreSandboxEventViewer::OnEnable()
{
    // Room for a few short lines up front; the string still grows when the text is longer.
    _builder.reserve(256);
    // The log outlives every scene; a viewer removed without being disabled (an engine reset) must not be called.
    Engine::World::Ref<CoreSandboxEventViewer> self(this);
    _subscription = Engine::Core::Log::MessageReceived.Add(
        [self](const std::string& text, const std::string& stackTrace, Engine::Core::LogType type)
        {
            if (self)
                self->OnMessage(text, stackTrace, type);
        });
}

// Stops listening but keeps the collected lines, so a viewer that is enabled again continues from
// them. Messages logged in between are not recorded.
void CoreSandboxEventViewer::OnDisable()
{
    Engine::Core::Log::MessageReceived.Remove(_subscription);
    _subscription = {};
}

// Adds one message and rewrites the label. The stack trace is ignored. Without an output label the
// message is dropped, not stored for later.
void CoreSandboxEventViewer::OnMessage(const std::string& text, const std::string&, Engine::Core::LogType type)
{
    if (!_output)
        return;
    // The default covers plain log messages and types without a case below.
    const char* prefix = "[Info] ";
    switch (type)
    {
    case Engine::Core::LogType::Error:
        prefix = "[Error] ";
        break;
    case Engine::Core::LogType::Warning:
        prefix = "[Warn] ";
        break;
    case Engine::Core::LogType::Exception:
        prefix = "[Exception] ";
        break;
    default:
        break;
    }
    _lines.push_back(prefix + text);
    // At least one line is kept, so a _maxLines of 0 or -3 acts as 1. The clamp must come before
    // the cast, since a negative int would turn into a huge size_t and nothing would be dropped.
    const std::size_t keep = static_cast<std::size_t>(std::max(1, _maxLines));
    // With _maxLines at 8, the ninth message drops the oldest. It is a loop because the limit can
    // be lowered between messages: going from 8 to 3 drops six at the next one. The limit counts
    // messages, so one with line breaks in it takes up more rows.
    while (_lines.size() > keep)
        _lines.pop_front();
    _builder.clear();
    for (std::size_t i = 0; i < _lines.size(); ++i)
    {
        // The separator goes between lines, so the text has no trailing line break.
        if (i > 0)
            _builder += '\n';
        _builder += _lines[i];
    }
    _output->SetText(_builder);
}

// ---- bottom navigation set-up -----------------------------------------------------------------------------------

const Engine::Core::FieldList& CoreSandboxBottomNavigationInitializer::Entry::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<Entry>()
                                                    .Add("button", &Entry::button)
                                                    .Add("id", &Entry::id)
                                                    .Add("targetState", &Entry::targetState)
                                                    .Add("associatedStates", &Entry::associatedStates);
    return list;
}

const Engine::Core::FieldList& CoreSandboxBottomNavigationInitializer::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<CoreSandboxBottomNavigationInitializer>().Add(
            "_entries", &CoreSandboxBottomNavigationInitializer::_entries);
    return list;
}

std::string CoreSandboxBottomNavigationInitializer::LabelKeyFor(const std::string& id)
{
    // Ids are compared in lower case, so "Shop" and "shop" both give "nav_shop". The collections
    // key does not follow the "nav_" plus id pattern, which is why the keys are listed and not
    // composed.
    const std::string lower = Engine::Core::Strings::ToLowerInvariant(id);
    if (lower == "home")
        return "nav_home";
    if (lower == "map")
        return "nav_map";
    if (lower == "shop")
        return "nav_shop";
    if (lower == "collections")
        return "nav_collections_short";
    if (lower == "inbox")
        return "nav_inbox";
    return {};
}

// Brings each entry's button into a state the controller can use, reusing components that already
// exist. Id, button and states are overwritten from the entry, while a marker or tint targets
// already set on the binding are kept.
void CoreSandboxBottomNavigationInitializer::OnCreate()
{
    using Engine::World::SceneObject;
    auto* controller = GetComponent<UI::BottomNavigationController>();
    if (controller == nullptr)
        controller = Object().AddComponent<UI::BottomNavigationController>();

    for (const Entry& entry : _entries)
    {
        Engine::UI::Button* button = entry.button.Get();
        // An entry without a button is skipped and the rest are still set up.
        if (button == nullptr)
            continue;
        auto* binding = button->GetComponent<UI::BottomNavigationItemBinding>();
        if (binding == nullptr)
            binding = button->Object().AddComponent<UI::BottomNavigationItemBinding>();
        if (binding == nullptr)
            continue;
        binding->SetId(entry.id);
        binding->SetButton(button);
        binding->SetTargetState(entry.targetState);
        binding->SetAssociatedStates(entry.associatedStates);

        if (binding->SelectedMarker() == nullptr)
        {
            // A child named "Selected" made in the scene is preferred over a generated marker.
            Engine::World::Transform* child = button->Object().Transform().FindChild("Selected");
            if (child != nullptr)
                binding->SetSelectedMarker(&child->Object());
            else
            {
                SceneObject& marker = SceneObject::Create("Selected", button->Object());
                Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(marker);
                // Anchors at the parent's corners with a zero size offset make the marker cover
                // the button exactly and follow its size: on a 200 by 80 button it is 200 by 80.
                rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
                rect.SetSizeOffset({0.0f, 0.0f});
                rect.SetPivot({0.5f, 0.5f});
                auto* image = marker.AddComponent<Engine::UI::Image>();
                image->SetColor({1.0f, 1.0f, 1.0f, 0.18f});
                // The marker lies over the button and would otherwise catch its clicks.
                image->SetTakesRaycasts(false);
                // Starts hidden, so a new item does not look selected before a selection is made.
                marker.SetActive(false);
                binding->SetSelectedMarker(&marker);
            }
        }

        // Inactive labels are included, so a label that is hidden at start-up is tinted and
        // localized too.
        auto* label = button->GetInChildren<Engine::UI::TextLabel>(Engine::World::Inactive::Include, false);
        // The two colors are set together with the targets, so a binding that brings its own
        // targets also keeps its own colors. The generated pair differs in alpha alone: 0.8
        // normally, 1.0 when selected.
        if (binding->TintTargets().empty())
        {
            std::vector<Engine::World::Ref<Engine::UI::Graphic>> targets;
            if (Engine::UI::Graphic* target = button->TargetGraphic())
                targets.emplace_back(target);
            if (label != nullptr)
                targets.emplace_back(label);
            binding->SetTintTargets(std::move(targets));
            binding->SetNormalColor({1.0f, 1.0f, 1.0f, 0.8f});
            binding->SetSelectedColor({1.0f, 1.0f, 1.0f, 1.0f});
        }

        if (label != nullptr)
        {
            const std::string key = LabelKeyFor(binding->Id());
            // An id without a known key leaves the label's text as it is.
            if (!key.empty())
            {
                auto* localized = label->GetComponent<SandboxLocalizedText>();
                if (localized == nullptr)
                    localized = label->Object().AddComponent<SandboxLocalizedText>();
                if (localized != nullptr)
                    localized->SetEntry(key, {});
            }
        }
    }

    // The controller collected its items when it was created; the bindings made here join its list now.
    controller->RefreshItemCache();
    // Comes after the loop so that the localized text components added there are already in place.
    SandboxLocalizationBootstrap::Apply(&controller->Object());
}

} // namespace DIVovoziDozo::Samples
