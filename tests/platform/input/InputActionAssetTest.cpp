/*
 * Checks action descriptions as engine assets: loaded from disk through Resources, made straight
 * from text, and reached through references. The fixture writes one good and one broken file to a
 * temporary folder and makes that the Resources root, so Load works on real files. An
 * InputActionAsset holds the parsed actions, and an InputActionReference finds one of them by path
 * for as long as the asset exists.
 */
#include "platform/input/InputActionAsset.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"
#include "platform/input/InputModule.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine::Input;

namespace
{
constexpr const char* kActions = R"({"version": 1, "name": "Small", "maps": [
  {"name": "Board", "id": "m1", "actions": [
     {"name": "Point", "type": "PassThrough", "id": "a1", "expectedControlType": "Vector2"},
     {"name": "Press", "type": "Button", "id": "a2", "expectedControlType": "Button"}],
   "bindings": [{"name": "", "id": "b1", "path": "<Pointer>/position", "action": "Point", "groups": "KeyboardMouse"},
                {"name": "", "id": "b2", "path": "<Pointer>/press", "action": "Press", "groups": "KeyboardMouse"}]}],
 "controlSchemes": []})";

class InputActionAssetTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        InputModule::RegisterTypes();
        // The process id keeps test runs going on at the same time out of each other's files.
        // Tests in one process reuse the folder name, so TearDown removes the folder.
        root = std::filesystem::temp_directory_path() / ("qlx-input-assets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Input");
        Engine::IO::File::WriteAllText((root / "Input" / "Small.inputactions").string(), kActions);
        Engine::IO::File::WriteAllText((root / "Input" / "Broken.inputactions").string(), "{ not json");
        // Resources hands out one asset per path and the tests share their paths, so it is reset
        // before the root is set.
        Engine::Assets::Resources::ResetForTests();
        Engine::Assets::Resources::SetRoot(root.string());
    }

    void TearDown() override
    {
        Engine::Assets::Resources::ResetForTests();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};
} // namespace

TEST_F(InputActionAssetTest, AnActionsFileLoadsAsAnAssetWithItsOwnActions)
{
    // The path is relative to the root and leaves out the .inputactions extension.
    auto asset = Engine::Assets::Resources::Load<InputActionAsset>("Input/Small");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Name(), "Small");
    ASSERT_NE(asset->Actions(), nullptr);
    EXPECT_EQ(asset->Actions()->Name(), "Small");
    Action* point = asset->FindAction("Board/Point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Type(), ActionType::PassThrough);
    EXPECT_EQ(asset->FindAction("Board/Missing"), nullptr);
    EXPECT_THROW(asset->FindAction("Board/Missing", true), Engine::Core::KeyNotFoundError);
    // Every load of the path is the same asset; a second asset from the same text has its own actions.
    EXPECT_EQ(Engine::Assets::Resources::Load<InputActionAsset>("Input/Small").Get(), asset.Get());
    // Json gives back text that can be parsed again. This goes around the look-up by path, so the
    // result is not the shared asset.
    auto copy = InputActionAsset::CreateFromJson(asset->Json());
    EXPECT_NE(copy->FindAction("Board/Point"), point);
}

TEST_F(InputActionAssetTest, ABrokenFileGivesNoAssetAndAnError)
{
    // Through Load, a file that can't be parsed and one that isn't there both give an empty
    // result, not an exception. FromJson called directly does throw, here on valid JSON whose root
    // isn't an object.
    EXPECT_FALSE(Engine::Assets::Resources::Load<InputActionAsset>("Input/Broken"));
    EXPECT_FALSE(Engine::Assets::Resources::Load<InputActionAsset>("Input/Absent"));
    EXPECT_THROW(InputActionAsset::FromJson("[1, 2]"), Engine::Core::JsonError);
}

TEST_F(InputActionAssetTest, AReferenceResolvesItsActionUntilTheAssetGoes)
{
    auto asset = InputActionAsset::CreateFromJson(kActions, "Made");
    auto reference = InputActionReference::Create(asset.Get(), "Board/Press");
    ASSERT_NE(reference->GetAction(), nullptr);
    EXPECT_EQ(reference->GetAction(), asset->FindAction("Board/Press"));
    // A path that names no action, or a null asset, still gives a reference that can be asked; the
    // miss shows as null from GetAction.
    auto wrong = InputActionReference::Create(asset.Get(), "Board/Nope");
    EXPECT_EQ(wrong->GetAction(), nullptr);
    auto empty = InputActionReference::Create(nullptr, "Board/Press");
    EXPECT_EQ(empty->GetAction(), nullptr);

    // Kept from before the destroy, because the reference can't supply it afterwards and its state
    // is still to be read.
    Action* press = asset->FindAction("Board/Press");
    press->Enable();
    Engine::Assets::Destroy(asset.Get());
    // Destroyed: its actions stop at once and the reference finds nothing.
    EXPECT_FALSE(press->Enabled());
    EXPECT_EQ(reference->GetAction(), nullptr);
}
