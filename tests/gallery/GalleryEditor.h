// The editor as the gallery paints it: opened at its opening size over the gallery's song in the
// theme, without the welcome card or tooltips. Shared by the editor's and the dialogs' pictures.
#pragma once

#include "GalleryRegistry.h"

#include "EditorHarness.h"

#include <functional>

struct EditorPicture
{
    /** `prepare` changes the processor's settings before the editor opens. */
    explicit EditorPicture (const GalleryContext& context, std::function<void (QuorNoteAudioProcessor&)> prepare = {})
    {
        auto& p = harness.processor;
        p.setSong (core::Song (context.song), true);
        p.setTheme (context.themeIndex);
        p.setWelcomeShown (false);
        p.setLastSeenVersion ("0.3.1");
        p.setShowTooltips (false);
        if (prepare)
            prepare (p);
        harness.open (920, 667);
    }

    QuorNoteEditor& editor() { return *harness.editor; }

    testing_support::EditorHarness harness;
};

/** A picture of an editor that `owner` holds, together with everything the editor reads. */
template <typename Owner>
GalleryPicture editorPictureOf (const juce::String& name, std::shared_ptr<Owner> owner, QuorNoteEditor& editor)
{
    return { name, owner, std::shared_ptr<juce::Component> (owner, &editor) };
}
