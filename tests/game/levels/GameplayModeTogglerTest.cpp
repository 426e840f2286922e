/*
 * Checks that the toggler activates the root of the current mode and deactivates the other. It
 * reads the static mode when its object is activated and again on Apply, not when the mode
 * changes.
 */
#include "game/levels/GameplayModeToggler.h"

#include "game/levels/GameplayModeProvider.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

using namespace QLX::Runtime;
using Engine::World::SceneObject;

namespace
{

class GameplayModeTogglerTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The mode and the scenes are static, so both are reset to keep one test from affecting
        // the next.
        GameplayModeProvider::SetMode(GameplayMode::Runtime);
        Engine::World::Scenes::ResetForTests();
    }

    // The toggler applies the mode when it is created, so its roots are set while its object is still inactive.
    static GameplayModeToggler& MakeToggler(SceneObject* editor, SceneObject* game)
    {
        SceneObject& host = SceneObject::Create("Toggler");
        host.SetActive(false);
        auto* toggler = host.AddComponent<GameplayModeToggler>();
        toggler->editorRoot = Engine::World::Ref<SceneObject>(editor);
        toggler->gameRoot = Engine::World::Ref<SceneObject>(game);
        host.SetActive(true);
        return *toggler;
    }
};

} // namespace

// Runtime shows the game root and Editor the editor root; each pass creates new roots, so both
// start out active.
TEST_F(GameplayModeTogglerTest, ShowsTheRootOfTheCurrentMode)
{
    struct Case
    {
        GameplayMode mode;
        bool editorShown;
    };
    for (const Case& c : {Case{GameplayMode::Runtime, false}, Case{GameplayMode::Editor, true}})
    {
        GameplayModeProvider::SetMode(c.mode);
        SceneObject& editor = SceneObject::Create("EditorRoot");
        SceneObject& game = SceneObject::Create("GameRoot");
        MakeToggler(&editor, &game);
        EXPECT_EQ(editor.ActiveSelf(), c.editorShown);
        EXPECT_EQ(game.ActiveSelf(), !c.editorShown);
    }
}

// A null editor root must not stop the game root from being hidden. Setting the mode alone leaves
// that root hidden until Apply runs.
TEST_F(GameplayModeTogglerTest, MissingRootsAreSkippedAndLaterChangesNeedApply)
{
    GameplayModeProvider::SetMode(GameplayMode::Editor);
    SceneObject& game = SceneObject::Create("GameRoot");
    GameplayModeToggler& toggler = MakeToggler(nullptr, &game);
    EXPECT_FALSE(game.ActiveSelf());

    GameplayModeProvider::SetMode(GameplayMode::Runtime);
    EXPECT_FALSE(game.ActiveSelf());
    toggler.Apply();
    EXPECT_TRUE(game.ActiveSelf());
}
