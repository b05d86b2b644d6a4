// The editor's open dialogs, one slot for each kind, and the one owner of the keys: whatever
// dialog, picker or panel is open holds them, and they go back when it closes. Owned by the editor.
#pragma once

#include "ui/dialogs/AudioSettingsModal.h"
#include "ui/dialogs/CaptureFlyout.h"
#include "ui/dialogs/EffectPickerModal.h"
#include "ui/dialogs/ExportAudioDialog.h"
#include "ui/dialogs/ModuleImportModal.h"
#include "ui/help/QuickHelpModal.h"
#include "ui/look/ModalSlot.h"
#include "ui/look/QuorModal.h"
#include "ui/look/QuorPicker.h"
#include "ui/palette/CommandPaletteModal.h"
#include "ui/rhythm/RhythmLibraryPicker.h"

namespace quornote
{
class DialogHost
{
public:
    /** `helpPanel` holds the keys while it shows; `grid` has them whenever nothing holds them. */
    DialogHost (juce::Component& editor, juce::Component& helpPanel, juce::Component& grid);
    ~DialogHost();

    //============================================================================== the slots
    // A closed dialog is released on a later turn of the message loop; its slot then hands the
    // keys back: with the window brought forward (refocusAsync) for the questions, pickers and
    // flyouts the grid's own actions open, the keys alone for the rest. The import dialog and the
    // "Preview through" picker are handed back by their opener.
    ModalSlot<QuorModal>& activeModal() noexcept                                   { return modal; }
    ModalSlot<QuorPicker, &QuorPicker::onDismiss>& activePicker() noexcept         { return picker; }
    ModalSlot<RhythmLibraryPicker>& rhythmLibraryPicker() noexcept                 { return rhythmLibrary; }
    ModalSlot<EffectPickerModal>& effectPickerModal() noexcept                     { return effectPicker; }
    ModalSlot<LensLegendModal>& lensLegendModal() noexcept                         { return lensLegend; }
    ModalSlot<SamplerHelpModal>& samplerHelpModal() noexcept                       { return samplerHelp; }
    ModalSlot<CommandPaletteModal>& commandPalette() noexcept                      { return palette; }
    ModalSlot<ModuleImportModal>& moduleImportModal() noexcept                     { return moduleImport; }
    ModalSlot<ExportAudioDialog>& exportAudioDialog() noexcept                     { return exportAudio; }
    ModalSlot<AudioSettingsModal>& audioSettingsModal() noexcept                   { return audioSettings; }
    ModalSlot<CaptureFlyout>& captureFlyout() noexcept                             { return flyout; }
    ModalSlot<QuorPicker, &QuorPicker::onDismiss>& previewThroughPicker() noexcept { return previewThrough; }

    //============================================================================== the keys
    /** The topmost dialog, card, picker, call-out or palette open in the editor's window; null
        when none is. */
    juce::Component* openDialog() const;
    /** What holds the keys instead of the grid and the editor's global keys: the open dialog,
        else the help panel while it shows, else a text field of the editor being typed into; null
        when nothing does. Every place that acts on a key asks this first. */
    juce::Component* keyHolder() const;
    /** Gives the keyboard focus to what should have the keys: the grid when nothing holds them;
        else the holder (its first control), when the focus is elsewhere in the editor's window. A
        window without the system's focus is not asked to take it for a holder. */
    void giveKeysToTheirOwner();
    /** Posts giveKeysToTheirOwner, without bringing the window forward. */
    void giveKeysToTheirOwnerAsync();
    /** Posts: the native window takes the system focus, then the keys go to their owner. */
    void refocusAsync();

private:
    /** Hears every move of the keyboard focus: the focus arriving in the editor's window outside
        what holds the keys (the window taking the system focus back after a menu, a grab of the
        grid while a dialog is up) is handed to the holder. */
    class KeyOwnerWatch : public juce::FocusChangeListener
    {
    public:
        explicit KeyOwnerWatch (DialogHost& h) : host (h) {}
        void globalFocusChanged (juce::Component* focused) override;

    private:
        DialogHost& host;
        /** Where the focus landed the last time it was handed over and did not stay with the
            holder: it is not handed over again from there, so a holder that cannot take the
            keys is not asked forever. */
        juce::Component::SafePointer<juce::Component> landedOutside;
    };

    juce::Component& editor;
    juce::Component& helpPanel;
    juce::Component& grid;

    ModalSlot<QuorPicker, &QuorPicker::onDismiss> picker;
    ModalSlot<RhythmLibraryPicker> rhythmLibrary;
    ModalSlot<QuorModal> modal;
    ModalSlot<EffectPickerModal> effectPicker;
    ModalSlot<LensLegendModal> lensLegend;
    ModalSlot<SamplerHelpModal> samplerHelp;
    ModalSlot<CommandPaletteModal> palette;
    ModalSlot<ModuleImportModal> moduleImport;
    ModalSlot<ExportAudioDialog> exportAudio;
    ModalSlot<AudioSettingsModal> audioSettings;
    ModalSlot<CaptureFlyout> flyout;
    ModalSlot<QuorPicker, &QuorPicker::onDismiss> previewThrough;

    KeyOwnerWatch keyOwnerWatch { *this };
    bool givingKeysBack = false;

    JUCE_DECLARE_NON_COPYABLE (DialogHost)
};
} // namespace quornote
