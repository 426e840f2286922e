/*
 * Runs the purchase dialog as real UI: a request goes to the presenter, the next frame builds a
 * view for it, and a simulated tap on a button sends the answer back through the presenter to the
 * callback. The tests share the installed presenter and one list of answers. Opening and removing
 * a dialog both need a frame step after the request or the answer, while the answer itself arrives
 * during the tap.
 */
#include "../ui/UiTestSupport.h"

#include "platform/engine/Destroy.h"
#include "platform/engine/Scene.h"
#include "platform/iap/ConfirmDialogView.h"
#include "platform/iap/Product.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"

#include <string>
#include <vector>

using namespace Engine;
using Engine::Iap::ConfirmDialogView;

namespace
{

class ConfirmDialogViewTest : public UiTest
{
  protected:
    // The view is installed after the purchasing reset and kept in presenter, through which the
    // tests ask and sometimes answer directly.
    void SetUp() override
    {
        UiTest::SetUp();
        Iap::PurchasingStandIn::ResetForTests();
        presenter = ConfirmDialogView::Install();
    }
    // Undoes the set-up in reverse order, so the dialog view is uninstalled while the UI fixture
    // is still up.
    void TearDown() override
    {
        ConfirmDialogView::Uninstall();
        Iap::PurchasingStandIn::ResetForTests();
        UiTest::TearDown();
    }

    // The callback outlives this call, because the answer comes on a later tap. It therefore
    // copies the name and writes to the fixture's list, giving entries such as "yes small".
    void Ask(const Iap::Product& product, const std::string& name)
    {
        presenter->ConfirmPurchase(product, [this, name](bool ok) { answers.push_back((ok ? "yes " : "no ") + name); });
    }

    // Corners 0 and 2 are diagonal opposites, so their average is the middle of the rectangle.
    // With corners (100,200) and (300,400) that is (200,300).
    static Math::Vector2 Centre(const UI::UiComponent& widget)
    {
        auto corners = widget.Rect().WorldCorners();
        return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    }

    void TapOn(const UI::UiComponent& widget)
    {
        auto at = Centre(widget);
        Tap(at.x, at.y);
    }

    // The caption is a label below the button in the hierarchy, not a property of the button. A
    // button without one gives an empty string, so a comparison fails instead of crashing.
    static std::string Caption(const UI::Button& button)
    {
        auto* label = button.Object().GetInChildren<UI::TextLabel>();
        return label != nullptr ? label->Text() : "";
    }

    std::shared_ptr<Iap::ConfirmDialogPresenter> presenter;
    std::vector<std::string> answers;
    // The euro sign is spelled as UTF-8 bytes, and the literal is split after it because a hex
    // escape takes in every hex digit that follows: joined, the 0 of 0.99 would become part of the
    // escape.
    Iap::Product small{{"001_bookmarks_pack_small", Iap::ProductType::Consumable},
                       Iap::ProductMetadata{"\xE2\x82\xAC"
                                            "0.99",
                                            Core::Decimal::Parse("0.99"), "EUR", "Small pack", ""},
                       true};
    Iap::Product large{{"003_bookmarks_pack_large", Iap::ProductType::Consumable},
                       Iap::ProductMetadata{"\xE2\x82\xAC"
                                            "4.99",
                                            Core::Decimal::Parse("4.99"), "EUR", "Large pack", ""},
                       true};
};

TEST_F(ConfirmDialogViewTest, ARequestOpensAPersistentOverlayDialogWithTitlePriceAndLargeButtons)
{
    Step();
    EXPECT_EQ(ConfirmDialogView::Active(), nullptr) << "nothing asked, nothing shown";

    Ask(small, "small");
    Step();
    auto* view = ConfirmDialogView::Active();
    ASSERT_NE(view, nullptr);
    // A persistent scene keeps the dialog up while game scenes are loaded or unloaded underneath
    // it.
    EXPECT_TRUE(view->Object().Scene().IsPersistent());
    auto* canvas = view->Object().GetComponent<UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // A high sorting order puts the dialog's canvas above game canvases, such as the one with
    // order 0 used further down.
    EXPECT_GE(canvas->SortingOrder(), 1000);
    auto* scaler = view->Object().GetComponent<UI::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->ReferenceResolution(), (Math::Vector2{1080.0f, 1920.0f}));

    ASSERT_NE(view->TitleLabel(), nullptr);
    EXPECT_EQ(view->TitleLabel()->Text(), "Small pack");
    EXPECT_EQ(view->PriceLabel()->Text(), "\xE2\x82\xAC"
                                          "0.99");
    ASSERT_NE(view->ConfirmButton(), nullptr);
    ASSERT_NE(view->CancelButton(), nullptr);
    EXPECT_EQ(Caption(*view->ConfirmButton()), "Confirm");
    EXPECT_EQ(Caption(*view->CancelButton()), "Cancel");
    for (const UI::Button* button : {view->ConfirmButton(), view->CancelButton()})
    {
        // Both sides are checked in canvas units, so a button that is wide but too low to hit with
        // a finger also fails.
        auto size = button->Rect().Size();
        EXPECT_GE(size.x, 120.0f);
        EXPECT_GE(size.y, 120.0f);
    }
    Step(3);
    EXPECT_EQ(ConfirmDialogView::Active(), view) << "one dialog per request, not one per frame";
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConfirmDialogViewTest, TappingAButtonAnswersThePresenterAndTheDialogGoes)
{
    struct Case
    {
        const char* button;
        const char* expected;
    };
    const Case cases[] = {{"Confirm", "yes small"}, {"Cancel", "no small"}};
    for (const Case& c : cases)
    {
        // The cases run in one fixture, so the previous answer must go before the exact comparison
        // below.
        answers.clear();
        Ask(small, "small");
        Step();
        auto* view = ConfirmDialogView::Active();
        ASSERT_NE(view, nullptr) << c.button;
        // The raw view pointer dangles once the dialog is destroyed. The Ref can still be asked
        // whether its target is alive.
        World::Ref<ConfirmDialogView> held(view);
        const std::string which = c.button;
        TapOn(which == "Confirm" ? *view->ConfirmButton() : *view->CancelButton());
        // Checked before the next step on purpose: the answer and the emptied queue are immediate,
        // only the destruction waits for a frame.
        EXPECT_EQ(answers, (std::vector<std::string>{c.expected})) << c.button;
        EXPECT_FALSE(presenter->Current().has_value()) << c.button;
        Step();
        EXPECT_FALSE(held.IsAlive()) << c.button << ": the dialog is destroyed after answering";
        EXPECT_EQ(ConfirmDialogView::Active(), nullptr) << c.button;
    }
}

TEST_F(ConfirmDialogViewTest, QueuedRequestsGetTheirOwnDialogOneAfterTheOther)
{
    Ask(small, "small");
    // The second request waits in the presenter. It gets its own view only after the first has
    // been answered and a frame has passed.
    Ask(large, "large");
    Step();
    auto* first = ConfirmDialogView::Active();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TitleLabel()->Text(), "Small pack");
    TapOn(*first->CancelButton());
    Step();
    auto* second = ConfirmDialogView::Active();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->TitleLabel()->Text(), "Large pack");
    EXPECT_EQ(second->PriceLabel()->Text(), "\xE2\x82\xAC"
                                            "4.99");
    TapOn(*second->ConfirmButton());
    // Gives the view a chance to open a third dialog by mistake before the final check for none.
    Step(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"no small", "yes large"}));
    EXPECT_EQ(ConfirmDialogView::Active(), nullptr);
}

TEST_F(ConfirmDialogViewTest, TheBlockerKeepsTapsFromTheGameAndAnAnswerFromElsewhereClosesTheDialog)
{
    MakeEventSystem();
    auto& game = MakeCanvas("Game", 0);
    // The game button covers the point tapped below, (540,1700), which lies beside the dialog's
    // panel. The same tap is made with and without the dialog, so only the blocker can explain the
    // difference.
    auto& behind = MakeWidget<UI::Button>(game, "Behind", {540, 1700}, {400, 200});
    int gameClicks = 0;
    behind.OnClick().AddListener([&] { ++gameClicks; });

    Ask(small, "small");
    Step();
    auto* view = ConfirmDialogView::Active();
    ASSERT_NE(view, nullptr);
    World::Ref<ConfirmDialogView> held(view);
    Tap(540, 1700);
    EXPECT_EQ(gameClicks, 0) << "the dimmed blocker takes the tap";
    EXPECT_TRUE(answers.empty()) << "a tap beside the panel answers nothing";

    // Answers past the view, as other code might. The view has to notice that its request is gone
    // and close itself, without a tap.
    presenter->Confirm();
    Step(2);
    EXPECT_FALSE(held.IsAlive());
    Tap(540, 1700);
    EXPECT_EQ(gameClicks, 1) << "with the dialog gone the game gets its taps again";
    EXPECT_EQ(answers, (std::vector<std::string>{"yes small"}));
}

TEST_F(ConfirmDialogViewTest, TheDialogStaysAnswerableWhenTheScenesEventSystemGoes)
{
    auto& sceneEvents = MakeEventSystem("SceneEventSystem");
    Ask(small, "small");
    Step();
    auto* view = ConfirmDialogView::Active();
    ASSERT_NE(view, nullptr);
    // While the scene has an event system the dialog adds none to its own object, so two of them
    // do not handle the same input.
    EXPECT_EQ(view->Object().GetComponent<UI::UiEventSystem>(), nullptr) << "the scene's own one is used first";
    World::Destroy(sceneEvents.Object());
    Step(2);
    // It must be the very same view: losing the event system may not close the dialog or rebuild
    // it, and the tap below must still reach the button.
    ASSERT_EQ(ConfirmDialogView::Active(), view);
    TapOn(*view->ConfirmButton());
    EXPECT_EQ(answers, (std::vector<std::string>{"yes small"}));
}

} // namespace
