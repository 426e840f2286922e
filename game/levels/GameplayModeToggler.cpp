/*
 * Activates one of two scene roots according to the gameplay mode. The mode is sampled on
 * creation, so a later change of mode shows only after another Apply() call. A root that is not
 * set does not stop the other from being switched.
 */
#include "game/levels/GameplayModeToggler.h"

#include "game/levels/GameplayModeProvider.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& GameplayModeToggler::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<GameplayModeToggler>()
                                                    .Add("editorRoot", &GameplayModeToggler::editorRoot)
                                                    .Add("gameRoot", &GameplayModeToggler::gameRoot);
    return list;
}

void GameplayModeToggler::OnCreate()
{
    Apply();
}

void GameplayModeToggler::Apply()
{
    // Whatever is not Editor counts as the normal game.
    const bool editor = GameplayModeProvider::Mode() == GameplayMode::Editor;
    if (Engine::World::SceneObject* root = editorRoot.Get())
        root->SetActive(editor);
    if (Engine::World::SceneObject* root = gameRoot.Get())
        root->SetActive(!editor);
}

} // namespace QLX::Runtime
