// An owner slot for one kind of modal: opens it over everything in a layer and releases it on
// a later message-loop turn after it closes. Members of the editor, one per kind of modal.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace quornote
{
/** ModalType calls its close member (`onClose` unless another is named, e.g. a picker's
    `onDismiss`) once when it closes. */
template <typename ModalType, auto closeMember = &ModalType::onClose>
class ModalSlot
{
public:
    ModalSlot() = default;
    ~ModalSlot()                          { *alive = false; reset(); }

    /** Runs after a closed modal has been released (the editor gives the grid its focus back). */
    std::function<void()> onReleased;

    ModalType* get() const noexcept       { return current.get(); }

    /** Replaces any open modal of this kind, adds the new one over everything in `layer`, makes
        it fill the layer and enters modal state. Its close releases that instance only: a modal
        opened from the previous one's result callback is not touched by the previous release. */
    ModalType& open (std::unique_ptr<ModalType> modal, juce::Component& layer)
    {
        retire (std::move (current));

        current = std::move (modal);
        auto* instance = current.get();

        instance->*closeMember = [this, instance, token = std::weak_ptr<bool> (alive)]
        {
            juce::MessageManager::callAsync ([this, instance, token]
            {
                if (auto stillAlive = token.lock(); stillAlive != nullptr && *stillAlive && current.get() == instance)
                {
                    reset();
                    if (onReleased)
                        onReleased();
                }
            });
        };

        layer.addAndMakeVisible (*instance);
        instance->toFront (false);
        instance->setBounds (layer.getLocalBounds());
        instance->enterModalState (true);
        return *instance;
    }

    /** Deletes the open modal now, without its close callback (the owner is going away, or the
        modal has closed). */
    void reset()
    {
        if (current != nullptr)
        {
            current.get()->*closeMember = nullptr;
            if (current->isCurrentlyModal (false))
                current->exitModalState (0);
            if (auto* parent = current->getParentComponent())
                parent->removeChildComponent (current.get());
            current.reset();
        }
    }

private:
    // A replaced modal may be the one whose callback is running: hide it now, delete it later.
    static void retire (std::unique_ptr<ModalType> old)
    {
        if (old == nullptr)
            return;

        old.get()->*closeMember = nullptr;
        if (old->isCurrentlyModal (false))
            old->exitModalState (0);
        if (auto* parent = old->getParentComponent())
            parent->removeChildComponent (old.get());

        juce::MessageManager::callAsync ([doomed = std::shared_ptr<ModalType> (std::move (old))] {});
    }

    std::unique_ptr<ModalType> current;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ModalSlot)
};
} // namespace quornote
