/*
 * Connects the assets module to its neighbours: it names the module's types in the type registry,
 * sends web request completions to the main thread and clears shared state between tests.
 */
#include "platform/assets/AssetsModule.h"

#include "platform/assets/Addresses.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/MainThread.h"
#include "platform/io/WebRequest.h"

namespace Engine::Assets
{

void AssetsModule::RegisterTypes()
{
    RegisterAssetType<TextAsset>("Engine.Assets.TextAsset", "Engine.Assets");
    // The pairs are written by hand, so an enumerator added to AsyncOperationStatus needs its own
    // pair here.
    Core::TypeRegistry::RegisterEnum<AsyncOperationStatus>("Engine.Assets.AsyncOperationStatus", "Engine.Assets",
                                                           {{"None", AsyncOperationStatus::None},
                                                            {"Succeeded", AsyncOperationStatus::Succeeded},
                                                            {"Failed", AsyncOperationStatus::Failed}});
}

void AssetsModule::InstallWebRequestDispatch()
{
    IO::WebRequest::SetCompletionPoster([](std::function<void()> work)
                                        { World::MainThread::PostNextFrame(std::move(work)); });
}

void AssetsModule::ResetForTests()
{
    // This also empties the asset registry, so assets made at run time go too.
    Resources::ResetForTests();
    Addresses::ResetForTests();
}

} // namespace Engine::Assets
