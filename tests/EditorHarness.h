// A processor and its editor, headless, for the editor's and the panels' tests: settings are
// put into the processor first, then the editor is opened at a size, its posted calls run, and
// panels and children are found and measured.
#pragma once

#include "EditorFileInternals.h"
#include "EditorInternals.h"
#include "DisplayInput.h"
#include "ProcessorInternals.h"
#include "MessagePump.h"
#include "ui/editor/QuorNoteEditor.h"

#include <memory>

namespace testing_support
{
class EditorHarness
{
public:
    EditorHarness() = default;
    ~EditorHarness() { close(); }

    QuorNoteAudioProcessor processor;
    std::unique_ptr<QuorNoteEditor> editor;

    /** The processor's settings tree, where tests put stored settings before `open`. */
    juce::ValueTree& settings() { return inside (processor).parameters.state; }

    /** A settings tree without its parameter child and the seen version, as XML: what building
        the editor must leave as it was. */
    static juce::String settingsText (const juce::ValueTree& tree)
    {
        auto copy = tree.createCopy();
        copy.removeAllChildren (nullptr);
        copy.removeProperty ("lastSeenVersion", nullptr);
        return copy.toXmlString();
    }

    /** Builds the editor, sizes it and runs the calls it posted. */
    QuorNoteEditor& open (int width = 920, int height = 667)
    {
        editor = std::make_unique<QuorNoteEditor> (processor);
        editor->setSize (width, height);
        pump();
        return *editor;
    }

    void close()
    {
        editor.reset();
    }

    /** Puts the editor in a window of its own on the (virtual) display, so it can hold focus. Tests
        that do are named "…OnDesktop" and run on a display of their own (see tests/CMakeLists.txt). */
    void showOnDesktop()
    {
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // A focus request made before the display has given the window its focus is dropped, and
        // the focus arriving later goes to the editor's first choice: the window is given the focus
        // and the test goes on once the editor has placed it. Under a window manager the window
        // shows only once the manager has framed it, and the manager need not give a window of a
        // program that already had one the focus: it is asked for until it has it, as a user's
        // click would.
        // The window's own focus event is awaited too (none is left waiting to be handed on):
        // handled later, it would land in the middle of the test.
        pumpUntil ([this]
        {
            auto* peer = editor->getPeer();
            if (peer != nullptr && ! peer->isFocused())
                peer->grabFocus();
            auto* f = focused();
            return peer != nullptr && peer->isFocused() && ! juce::LinuxEventLoop::isQueuedInputWaiting()
                && f != nullptr && (f == editor.get() || editor->isParentOf (f));
        });
    }

    /** Presses a key the way the display delivers it: to the window's peer, which hands it to the
        focused component and lets it travel up through the parents that do not use it. Needs the
        editor on the desktop (`showOnDesktop`). Returns whether anything used the key. */
    bool pressKey (const juce::KeyPress& key)
    {
        auto* peer = editor->getPeer();
        if (peer != nullptr)
            readPendingDisplayEvents (*peer);
        const auto used = peer != nullptr && peer->handleKeyPress (key);
        pump();
        return used;
    }

    /** The component that has the keyboard focus, or null. */
    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** Runs the message loop until `done` holds (true) or a minute passes (false). Focus moves when
        the display answers, which on a machine busy with builds can come many seconds after the
        posted calls have run: the bound only has to end a wait for what never comes. */
    template <typename Condition>
    bool pumpUntil (Condition done)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
        for (pump(); ! done(); pump())
        {
            if (juce::Time::getMillisecondCounter() > giveUp)
                return false;
            juce::Thread::sleep (2);
        }
        return true;
    }

    /** Runs the message loop until the editor's background load (a song, instrument, module or
        large sound file being read) has ended and what it read is in place; false when none ends
        within a minute. */
    bool finishLoad()
    {
        return pumpUntil ([this] { return ! EditorFileInternals (*editor).loader.isLoading(); });
    }

    void setSize (int width, int height)
    {
        editor->setSize (width, height);
        pump();
    }

    static void pump() { pumpMessages(); }

    /** The component's bounds in the coordinates of the editor's zoomed content (logical pixels). */
    juce::Rectangle<int> logicalBounds (const juce::Component& component) const
    {
        return inside (*editor).content.getLocalArea (component.getParentComponent(), component.getBounds());
    }

    /** The first component of type T below the root (the editor when null), depth first. */
    template <typename T>
    T* find (juce::Component* root = nullptr) const
    {
        if (root == nullptr)
            root = editor.get();
        for (auto* child : root->getChildren())
        {
            if (auto* found = dynamic_cast<T*> (child))
                return found;
            if (auto* found = find<T> (child))
                return found;
        }
        return nullptr;
    }

    /** The editor painted into an image of its size. */
    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
};
} // namespace testing_support
