// The press that brings the musician back from another program lands on whatever modal came
// meanwhile, nearly always on its backdrop, which closes it: taken as an answer, it would throw
// away a card they have not read. The modal shell and the dialogs' scaffold each hold one, so the
// rule is written once for every card, question and notice.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quornote
{
/** A modal shown while another program held the system's focus is unseen until the first press in
    it: that press brings the musician back and neither closes nor answers it (wherever it lands,
    the backdrop, the card or a button on it); the presses after it do as they always do. Keys need
    no such care: they reach the window only once it has the focus. Message thread. */
class UnseenWhileAway : private juce::ComponentListener
{
public:
    explicit UnseenWhileAway (juce::Component& modal);
    ~UnseenWhileAway() override;

    /** Whether the modal waits for the press that brings the musician back. */
    bool isUnseen() const noexcept;

    /** Whether another program holds the system's focus at this moment, asked when the modal
        shows. The desktop's answer unless a test puts its own here. */
    static std::function<bool()> anotherProgramHasFocus;

private:
    class Catcher;

    void componentParentHierarchyChanged (juce::Component&) override;
    void componentChildrenChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;

    juce::Component& modal;
    std::unique_ptr<Catcher> catcher;
    bool decided = false;

    JUCE_DECLARE_NON_COPYABLE (UnseenWhileAway)
};
} // namespace quornote
