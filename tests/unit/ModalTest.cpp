/*
 * Checks modal cards: where they sit, which keys and presses close or answer them, and how they
 * are released. Tests of geometry, keys and clicks size a modal and call it directly; the last one
 * puts it in a desktop window and sends presses through the window's peer. A modal reports through
 * a result callback and onClose, and counters show that a repeated key or press does not report
 * twice. Releasing a closed modal is deferred to the message queue, so tests that depend on it
 * pump messages before looking.
 */
#include <gtest/gtest.h>

#include "GuiEvents.h"
#include "MessagePump.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/look/QuorModal.h"
#include "ui/look/QuorModalShell.h"

namespace modal_test
{
using namespace quornote;
using testing_support::pumpMessages;

namespace
{
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);

// Records the keys and clicks that the base class passes on, so a test can tell them from those
// the base handled itself. handleKey claims every key it is given.
class TestShell : public QuorModalShell
{
public:
    explicit TestShell (juce::String sub = {}, juce::Rectangle<int> preferred = { 500, 400 })
        : QuorModalShell ("TITLE", std::move (sub), juce::Colour (0xFF3A7FBF), {}, 0.5f), preferredSize (preferred) {}

    juce::Rectangle<int> getPreferredSize() const override  { return preferredSize; }
    bool handleKey (const juce::KeyPress& key) override     { keysSeen.add (key); return true; }
    void contentClicked (juce::Point<int> p) override       { clicks.push_back (p); }

    juce::Rectangle<int> preferredSize;
    juce::Array<juce::KeyPress> keysSeen;
    std::vector<juce::Point<int>> clicks;
};

juce::MouseEvent pressAt (juce::Component& c, juce::Point<int> p)
{
    return testing_support::mouseAt (c, p);
}

// An empty cancel text gives a box with only the confirm button.
std::unique_ptr<QuorModal> makeModal (juce::String message, bool field, juce::String cancel, bool destructive,
                                      std::function<void (const juce::String&)> result)
{
    return std::make_unique<QuorModal> ("Title", std::move (message), field, "initial", "OK", std::move (cancel),
                                        destructive, juce::Colour (0xFF3A7FBF), FontSet {}, std::move (result));
}
}

TEST (ModalShell, CardFitsItsParentWithMargins)
{
    // The card keeps 16 pixels to each side, so 300 x 200 leaves 268 x 168. A parent of 60 would
    // leave 28, which is raised to 40 and centred at 10. With ample room the preferred 500 x 400
    // is used and centred.
    struct Case { int parentW, parentH; juce::Rectangle<int> card; };
    const Case cases[] = {
        { 300, 200, { 16, 16, 268, 168 } },
        { 60, 60, { 10, 10, 40, 40 } },          // overflows the margin, never below 40
        { 1000, 800, { 250, 200, 500, 400 } },
    };

    for (const auto& c : cases)
    {
        TestShell shell;
        shell.setSize (c.parentW, c.parentH);
        EXPECT_EQ (shell.getCardBounds(), c.card) << c.parentW << "x" << c.parentH;
    }
}

TEST (ModalShell, ContentSitsBetweenHeaderAndFooter)
{
    TestShell plain;
    plain.setSize (1000, 800);
    // At 1000 x 800 the card is 500 x 400 at (250, 200), so the content is 468 x 346 at (266, 246)
    // and the close box starts at (720, 211).
    const auto card = plain.getCardBounds();
    EXPECT_EQ (plain.getContentBounds(), juce::Rectangle<int> (card.getX() + 16, card.getY() + 46, card.getWidth() - 32, card.getHeight() - 54));
    EXPECT_EQ (plain.getCloseButtonBounds(), juce::Rectangle<int> (card.getRight() - 30, card.getY() + 11, 18, 18));

    // A subtitle makes the header 54 high and hints make a footer of 30; with 16 more taken off,
    // 300 of the card's 400 remain for the content.
    TestShell withSubtitle ("subtitle");
    withSubtitle.setSize (1000, 800);
    withSubtitle.setFooterHints ({ { "Esc", "close" } }, {});
    EXPECT_EQ (withSubtitle.getHeaderHeight(), 54);
    EXPECT_EQ (withSubtitle.getFooterHeight(), 30);
    EXPECT_EQ (withSubtitle.getContentBounds().getHeight(), card.getHeight() - 54 - 30 - 16);

    TestShell withTexts;
    withTexts.setFooterTexts ("left", {});
    EXPECT_EQ (withTexts.getFooterHeight(), 26);
}

TEST (ModalShell, EscapeClosesOnce)
{
    TestShell shell;
    shell.setSize (400, 300);
    int closes = 0;
    shell.onClose = [&] { ++closes; };

    // The second Escape is still consumed, so it cannot reach anything behind a modal that is
    // closing, but onClose has run already.
    EXPECT_TRUE (shell.keyPressed (escapeKey));
    EXPECT_TRUE (shell.keyPressed (escapeKey));
    shell.mouseDown (pressAt (shell, { 2, 2 }));   // the backdrop, after Escape
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (shell.isClosing());
}

TEST (ModalShell, KeysOtherThanEscapeGoToTheSubclass)
{
    TestShell shell;
    int closes = 0;
    shell.onClose = [&] { ++closes; };

    // Undo and redo keys too: the editor keeps every key a modal leaves from the song.
    for (const auto& key : { juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0),
                             juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress ('z'),
                             juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0) })
        shell.keyPressed (key);

    // Shift+Escape is among the five: only Escape without modifiers closes.
    EXPECT_EQ (shell.keysSeen.size(), 5);
    EXPECT_EQ (closes, 0);
}

TEST (ModalShell, ClicksCloseOnTheBackdropAndTheCloseBox)
{
    TestShell shell;
    shell.setSize (1000, 800);
    int closes = 0;
    shell.onClose = [&] { ++closes; };

    const auto card = shell.getCardBounds();
    shell.mouseDown (pressAt (shell, card.getCentre()));
    ASSERT_EQ (shell.clicks.size(), 1u);
    EXPECT_EQ (closes, 0);

    // The close box lies on the card, yet the shell handles it itself: the click count stays at 1.
    shell.mouseDown (pressAt (shell, shell.getCloseButtonBounds().getCentre()));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (shell.clicks.size(), 1u);
}

TEST (ModalShell, ANonTopmostModalStillReportsItsClose)
{
    juce::Component layer;
    layer.setSize (600, 400);
    TestShell lower, upper;
    layer.addAndMakeVisible (lower);
    layer.addAndMakeVisible (upper);
    // The order matters: the component that enters last is the current modal, which leaves lower
    // underneath.
    lower.enterModalState (false);
    upper.enterModalState (false);

    int closes = 0;
    lower.onClose = [&] { ++closes; };
    lower.close();
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (upper.isCurrentlyModal());

    upper.close();
    EXPECT_FALSE (upper.isCurrentlyModal());
    // JUCE finishes ending a modal state through the message queue, so the queue is run while both
    // components still exist.
    lower.exitModalState (0);
    pumpMessages();
}

TEST (QuorModal, CardGeometry)
{
    // Without message or field the card is 111 high. A field adds 43, giving 154; a message adds
    // its own height and 5 more, hence 116 plus that height.
    auto plain = makeModal ({}, false, "Cancel", false, {});
    plain->setSize (1200, 900);
    EXPECT_EQ (plain->getCardBounds().getWidth(), 430);
    EXPECT_EQ (plain->getCardBounds().getHeight(), 111);

    auto prompt = makeModal ({}, true, "Cancel", false, {});
    prompt->setSize (1200, 900);
    EXPECT_EQ (prompt->getCardBounds().getHeight(), 154);

    auto withMessage = makeModal ("A message that is long enough to wrap onto a second line of the card, surely.", false, "Cancel", false, {});
    withMessage->setSize (1200, 900);
    EXPECT_GT (withMessage->getMessageHeight(), 15);
    EXPECT_EQ (withMessage->getCardBounds().getHeight(), 116 + withMessage->getMessageHeight());

    // A small parent wins over the wanted size: 300 - 32 is 268 and 120 - 32 is 88.
    auto squeezed = makeModal ("Message", true, "Cancel", false, {});
    squeezed->setSize (300, 120);
    EXPECT_EQ (squeezed->getCardBounds().getHeight(), 88);
    EXPECT_EQ (squeezed->getCardBounds().getWidth(), 268);
}

TEST (QuorModal, AMessageTallerThanTheWindowScrollsAndKeepsItsButtons)
{
    juce::StringArray lines;
    // Sixty lines cannot fit in 600 pixels, so the card grows to the window less its margins, 568,
    // and the message has to scroll.
    for (int i = 1; i <= 60; ++i)
        lines.add ("sound" + juce::String (i) + ".wav -- The data is in no audio format this program reads.");

    for (const bool field : { false, true })
    {
        SCOPED_TRACE (field ? "with a field" : "without");
        auto modal = makeModal (lines.joinIntoString ("\n"), field, "Cancel", false, {});
        modal->setSize (800, 600);
        const auto card = modal->getCardBounds();
        EXPECT_EQ (card.getHeight(), 600 - 32);

        // The buttons keep their height inside the card, below the message.
        const auto ok = modal->getConfirmButton().getBounds();
        EXPECT_EQ (ok.getHeight(), 34);
        EXPECT_EQ (ok.getBottom(), card.getBottom() - 20);
        ASSERT_TRUE (modal->isMessageScrolling());
        auto& view = modal->getMessageViewport();
        // The message ends at least 11 pixels above whatever comes next: the text field if there
        // is one, otherwise the buttons.
        EXPECT_LE (view.getBottom(), (field ? modal->getTextField().getY() : ok.getY()) - 11);
        EXPECT_GT (view.getViewedComponent()->getHeight(), view.getHeight());

        // The reading keys take it to its last line and back.
        EXPECT_TRUE (modal->keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
        EXPECT_EQ (view.getViewPositionY() + view.getHeight(), view.getViewedComponent()->getHeight());
        // Page Up can only move the view from below the top, which is why End is pressed first.
        EXPECT_TRUE (modal->keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
        EXPECT_LT (view.getViewPositionY() + view.getHeight(), view.getViewedComponent()->getHeight());
        EXPECT_TRUE (modal->keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
        EXPECT_EQ (view.getViewPositionY(), 0);
    }

    // A message that fits does not scroll.
    auto fits = makeModal ("Saved.", false, {}, false, {});
    fits->setSize (800, 600);
    EXPECT_FALSE (fits->isMessageScrolling());
}

TEST (QuorModal, InformationBoxHasOneButtonAndReportsAnEmptyResult)
{
    juce::StringArray results;
    int closes = 0;
    auto modal = makeModal ("Saved.", false, {}, false, [&] (const juce::String& s) { results.add (s); });
    modal->onClose = [&] { ++closes; };
    modal->setSize (800, 600);

    // With no cancel button the confirm button takes the right-hand place, 20 pixels from the
    // card's edge.
    EXPECT_FALSE (modal->getCancelButton().isVisible());
    EXPECT_EQ (modal->getConfirmButton().getRight(), modal->getCardBounds().getRight() - 20);

    EXPECT_TRUE (modal->keyPressed (returnKey));
    EXPECT_TRUE (modal->keyPressed (returnKey));
    // Comparing the whole array also counts the calls: a second result from the second Return
    // would add an entry.
    EXPECT_EQ (results, juce::StringArray (""));
    EXPECT_EQ (closes, 1);
}

TEST (QuorModal, DestructiveReturnCancelsAndConfirmIsRed)
{
    int results = 0, closes = 0;
    auto modal = makeModal ("Delete everything?", false, "Cancel", true, [&] (const juce::String&) { ++results; });
    modal->onClose = [&] { ++closes; };

    // For a destructive question without a field, Return takes the cancelling side: the modal
    // closes and no result is reported.
    EXPECT_TRUE (modal->keyPressed (returnKey));
    EXPECT_EQ (results, 0);
    EXPECT_EQ (closes, 1);

    QuorLookAndFeel lnf;
    juce::Component layer;
    layer.setLookAndFeel (&lnf);
    auto second = makeModal ("Delete?", false, "Cancel", true, {});
    // The modal finds its colours through its parent, so the layer gets its look-and-feel before
    // the modal is added.
    layer.addAndMakeVisible (*second);
    EXPECT_EQ (second->getConfirmButton().findColour (juce::TextButton::buttonColourId).getARGB(),
               lnf.findColour (QuorColourId::bad).getARGB()) << "the confirm button is painted red";
    layer.removeChildComponent (second.get());
    layer.setLookAndFeel (nullptr);
}

TEST (QuorModal, PromptReportsTheTypedTextOnReturnEvenWhenDestructive)
{
    juce::StringArray results;
    auto modal = makeModal ({}, true, "Cancel", true, [&] (const juce::String& s) { results.add (s); });
    modal->getTextField().setText ("  new name ");
    // A field changes what Return does: the typed text is reported even though the modal is
    // destructive, with the spaces at both ends kept.
    EXPECT_TRUE (modal->keyPressed (returnKey));
    EXPECT_EQ (results, juce::StringArray ("  new name "));
}

TEST (QuorModal, EscapeAndUndoKeys)
{
    int results = 0, closes = 0;
    auto modal = makeModal ({}, false, "Cancel", false, [&] (const juce::String&) { ++results; });
    modal->onClose = [&] { ++closes; };

    // False tells the caller that the key was not used; TestShell, by contrast, claims whatever
    // reaches its handleKey.
    EXPECT_FALSE (modal->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (modal->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (modal->keyPressed (juce::KeyPress ('z')));
    EXPECT_EQ (closes, 0);

    EXPECT_TRUE (modal->keyPressed (escapeKey));
    EXPECT_TRUE (modal->keyPressed (escapeKey));
    EXPECT_EQ (closes, 1);
    EXPECT_EQ (results, 0);
}

TEST (QuorModal, PressOutsideTheCardCloses)
{
    int closes = 0;
    auto modal = makeModal ({}, false, "Cancel", false, {});
    modal->onClose = [&] { ++closes; };
    modal->setSize (800, 600);

    modal->mouseDown (pressAt (*modal, modal->getCardBounds().getCentre()));
    EXPECT_EQ (closes, 0);
    // The card is 430 wide and centred in 800, so it starts at x = 185 and (3, 3) is backdrop.
    modal->mouseDown (pressAt (*modal, { 3, 3 }));
    EXPECT_EQ (closes, 1);
}

TEST (ModalSlot, AModalOpenedFromAResultSurvivesThePreviousRelease)
{
    juce::Component layer;
    layer.setSize (800, 600);
    ModalSlot<QuorModal> slot;
    int released = 0;
    slot.onReleased = [&] { ++released; };

    juce::StringArray secondResults;
    // Confirming the first modal opens the second from inside the result callback, so the slot
    // already holds the new modal when the first one's deferred release runs. That release must
    // not take the second with it.
    auto& first = slot.open (makeModal ({}, false, "Cancel", false, [&] (const juce::String&)
    {
        slot.open (makeModal ({}, true, "Cancel", false, [&] (const juce::String& s) { secondResults.add (s); }), layer);
    }), layer);

    EXPECT_EQ (first.getBounds(), layer.getLocalBounds());
    first.confirm();
    pumpMessages();

    auto* second = slot.get();
    ASSERT_NE (second, nullptr);
    // Only the address of first is used here, because the modal itself may have been deleted by
    // the messages just run.
    EXPECT_NE (second, &first);
    EXPECT_TRUE (layer.isParentOf (second));
    EXPECT_EQ (layer.getNumChildComponents(), 1);

    second->getTextField().setText ("x");
    // The modal is still running its own code during confirm, so deleting it there would pull the
    // object away beneath the call.
    second->confirm();
    EXPECT_NE (slot.get(), nullptr) << "released on a later turn, not inside close";
    pumpMessages();
    EXPECT_EQ (slot.get(), nullptr);
    EXPECT_EQ (secondResults, juce::StringArray ("x"));
    // Two modals were opened, yet onReleased ran once: replacing the first while it closes does
    // not add a second call.
    EXPECT_EQ (released, 1);
    EXPECT_EQ (layer.getNumChildComponents(), 0);
}

TEST (ModalSlot, OwnerDestructionDeletesTheOpenModal)
{
    juce::Component layer;
    layer.setSize (400, 300);
    {
        // The slot dies at the end of this scope, before the queue is run, while the layer
        // outlives it and can be checked for leftover children.
        ModalSlot<QuorModal> slot;
        auto& modal = slot.open (makeModal ({}, false, "Cancel", false, {}), layer);
        EXPECT_TRUE (modal.isCurrentlyModal());
        modal.close();   // its deferred release must find the slot gone and do nothing
    }
    pumpMessages();
    EXPECT_EQ (layer.getNumChildComponents(), 0);
}

//============================================================================== the press that brings the musician back
namespace
{
/** What the desktop says of another program's focus while a test runs; the desktop's after. */
struct AnotherProgramHasFocus
{
    explicit AnotherProgramHasFocus (bool has)
    {
        // The hook is static, so the answer applies to whatever asks it while this object lives,
        // not to one modal.
        UnseenWhileAway::anotherProgramHasFocus = [has] { return has; };
    }
    ~AnotherProgramHasFocus() { UnseenWhileAway::anotherProgramHasFocus = std::move (saved); }

    // Member initialisers run before the constructor body, so this holds the previous function
    // before it is replaced. Nested objects must end in reverse order for the first function to
    // come back.
    std::function<bool()> saved = UnseenWhileAway::anotherProgramHasFocus;
};

/** A press and release at `at` (in `target`'s coordinates) through the window's peer. */
void pressThroughPeer (juce::Component& target, juce::Point<int> at)
{
    // Only a component on the desktop, or inside one that is, has a peer. The assertion returns
    // from this helper alone, so the calling test goes on.
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer expects positions relative to its own component, whereas callers give them relative
    // to the target.
    const auto position = peer->getComponent().getLocalPoint (&target, at).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto time = juce::Time::currentTimeMillis();
    auto& mods = juce::ModifierKeys::currentModifiers;
    // JUCE learns of a press from the change in button flags between events: a move with none, a
    // press with the left button, a release 50 ms later. currentModifiers is global, so it must
    // end with no button held for whatever runs next.
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time);
    mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 10);
    mods = mods.withoutMouseButtons();
    peer->handleMouseEvent (mouse, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, time + 60);
    // Runs what the press has queued, so the caller can check the answers straight away.
    pumpMessages();
}
} // namespace

TEST (ModalSeen, ThePressThatBringsTheMusicianBackClosesAndAnswersNothing)
{
    struct Case
    {
        const char* what;
        bool away;           // another program held the focus when the modal showed
        int pressesToAnswer; // presses until the modal is closed or answered
    };
    const Case cases[] = { { "shown while the musician was here", false, 1 }, { "shown while away", true, 2 } };

    // Each press lands where the musician's hand does: the backdrop of a card, the backdrop of a
    // question, the question's own button.
    struct Target
    {
        const char* where;
        // The modal's callback keeps a reference to answers, so the counter has to outlive the
        // modal.
        std::function<std::unique_ptr<juce::Component> (int& answers)> make;
        std::function<juce::Point<int> (juce::Component&)> at;
    };
    const Target targets[] = {
        { "the card's backdrop",
          [] (int& answers) -> std::unique_ptr<juce::Component>
          {
              // The 500 x 400 card starts at (150, 100) in the 800 x 600 window, so a press at (4,
              // 4) is outside it.
              auto shell = std::make_unique<TestShell>();
              shell->onClose = [&answers] { ++answers; };
              return shell;
          },
          [] (juce::Component&) { return juce::Point<int> (4, 4); } },
        { "the question's backdrop",
          [] (int& answers) -> std::unique_ptr<juce::Component>
          {
              auto modal = makeModal ("Sure?", false, "Cancel", false, {});
              modal->onClose = [&answers] { ++answers; };
              return modal;
          },
          [] (juce::Component&) { return juce::Point<int> (4, 4); } },
        { "the question's OK button",
          [] (int& answers) -> std::unique_ptr<juce::Component>
          {
              // Counts results rather than closes, so the press has to go through the button
              // itself.
              return makeModal ("Sure?", false, "Cancel", false, [&answers] (const juce::String&) { ++answers; });
          },
          [] (juce::Component& modal)
          {
              // The cast holds because make for this same target builds a QuorModal.
              auto& button = static_cast<QuorModal&> (modal).getConfirmButton();
              return modal.getLocalPoint (&button, button.getLocalBounds().getCentre());
          } },
    };

    for (const auto& c : cases)
        for (const auto& target : targets)
        {
            SCOPED_TRACE (juce::String (c.what) + ", a press on " + target.where);
            // Set before the modal is shown, since the focus at that moment decides how many
            // presses are needed.
            AnotherProgramHasFocus focus (c.away);
            juce::Component window;
            window.setSize (800, 600);
            window.addToDesktop (0);
            window.setVisible (true);
            int answers = 0;
            auto modal = target.make (answers);
            window.addAndMakeVisible (*modal);
            modal->setBounds (window.getLocalBounds());

            for (int press = 1; press <= c.pressesToAnswer; ++press)
            {
                // While away, two presses are sent: the check before the second shows that the
                // first was swallowed, and the count of 1 after the loop shows that the second
                // worked. Otherwise one press is enough.
                EXPECT_EQ (answers, 0) << "before press " << press;
                pressThroughPeer (*modal, target.at (*modal));
            }
            EXPECT_EQ (answers, 1);
            window.removeChildComponent (modal.get());
        }
}
} // namespace modal_test
