// The fixed commands of the command palette: what each is called, how it is found and what it
// does, over a narrow interface of editor actions and the panels the commands drive.
#pragma once

#include "core/ProcessorSampleEdits.h"
#include "core/SettingsTable.h"
#include "ui/look/FoldablePanel.h"
#include "ui/palette/PaletteEntry.h"
#include "ui/panels/QuorNoteChromeBar.h"
#include "ui/panels/QuorNoteInspector.h"
#include "ui/panels/QuorNoteTransportStrip.h"
#include "ui/pattern/PatternEditor.h"
#include "ui/rhythm/QuorNoteRhythmPanel.h"
#include "ui/rhythm/QuorNoteStepsPanel.h"
#include "ui/sampler/QuorNoteInstrumentBar.h"
#include "ui/sampler/QuorNoteWaveformEditor.h"
#include "ui/sampler/QuorNoteWaveformStrip.h"
#include "ui/sampler/SamplerViewShell.h"
#include "ui/sequence/QuorNoteSequenceStrip.h"

#include <functional>

class QuorNoteAudioProcessor;

namespace quornote
{
/** The editor's fixed palette commands, one registration function per group in catalogue order.
    Built afresh for every catalogue, so that texts quoting a state take it at that moment. It
    reads the processor, drives the panels it is given and asks everything else of the editor
    through `Actions`; owned by the editor. */
class PaletteCatalogue
{
public:
    /** What the commands ask of the editor. */
    class Actions
    {
    public:
        virtual ~Actions() = default;

        // Song files and dialogs.
        virtual void confirmNewSong() = 0;
        virtual void saveSong() = 0;
        virtual void saveSongAs() = 0;
        virtual void showOpenSongDialog() = 0;
        virtual void openSong (const juce::String& path) = 0;
        virtual void showImportModuleDialog() = 0;
        virtual void chooseSamplesToImport() = 0;
        virtual void showExportAudioDialog() = 0;
        virtual void showExportInstrumentDialog() = 0;
        virtual void showImportInstrumentDialog() = 0;
        virtual void showLoadSampleFolderDialog() = 0;
        /** True when there is an audio device to set up (QuorStation only). */
        virtual bool hasAudioSettings() const = 0;
        virtual void showAudioSettings() = 0;
        /** Tab 1 is Settings; tab 0 opens the topic, or the help contents without one. */
        virtual void showHelpPanel (int tab, const juce::String* topicId = nullptr) = 0;

        // The view.
        virtual void setUserZoom (float factor) = 0;
        virtual void toggleOnScreenKeyboard() = 0;
        virtual void storeGridViewMode() = 0;
        virtual QuorNoteSequenceStrip* sequenceStrip() = 0;
        /** Whether the sampler view shows its waveform (its waveform editor wins when both show). */
        virtual bool samplerWaveformHidden() const = 0;
        /** A value picker over the middle of the editor, reading its value in decimal; with
            `geometricFader` the fader's middle is the geometric mean of the range, and with
            `typedValue` it takes the value typed in digits too. `onCommit` gets the final value
            while the editor exists. */
        virtual void openValuePicker (const juce::String& title, const juce::String& subtitle, int value, int minimum, int maximum,
                                      int defaultValue, const std::vector<int>& chipValues, bool geometricFader,
                                      std::function<void (int)> onCommit, bool typedValue = false) = 0;
        /** Runs `call` on a later turn of the message loop, if the editor still exists. */
        virtual void post (std::function<void()> call) = 0;

        // Settings the processor keeps: a session setting is stored by its row of the settings
        // table, as that row's type; the song's two playing settings are the song's.
        virtual void setFlag (core::Setting, bool) = 0;
        virtual void setWhole (core::Setting, int) = 0;
        virtual void setReal (core::Setting, float) = 0;
        virtual void setModuleStyle (core::ModuleStyle) = 0;
        virtual void setAmigaResampling (core::AmigaResampling) = 0;

        // Transport, monitoring and capture.
        virtual void cycleLoopMode() = 0;
        virtual bool isMetronomeOn() const = 0;
        virtual void setMetronomeOn (bool) = 0;
        virtual void toggleMidiRecordArm() = 0;
        virtual void startTransport (int slot, int row) = 0;
        virtual void stopTransport() = 0;
        virtual void requestPanic() = 0;
        virtual void setTempo (double bpm) = 0;
        /** The output's level, which the live block takes at once. */
        virtual void setMonitorGain (float gain) = 0;
        /** Where Space starts playback: 0 the pattern's start, 1 the cursor's row. */
        virtual int spaceMode() const = 0;
        virtual void setSpaceMode (int mode) = 0;
        virtual void grabLastTake (int target) = 0;
        virtual void clearCapture() = 0;

        // Rhythm.
        virtual void stampRhythm (const RhythmState& state) = 0;
        virtual void performRhythmEdit (const RhythmState& before, const RhythmState& after, const juce::String& name) = 0;
        virtual void openRhythmLibraryAsync (const juce::String& initialGroup) = 0;
        virtual void pickRhythmScale() = 0;

        // Instruments and samples.
        /** Makes the sampler's action on the active sample, beside the window when it is long. */
        virtual void runSampleEdit (commands::SampleAction action) = 0;
        virtual void previewInstrument (int instrument, int mode) = 0;
        virtual void stopInstrumentPreview() = 0;
        virtual void applyTuneAction (QuorNoteInspector::TuneAction) = 0;
        virtual void setSelectedSampleCoarseTune (int semitones) = 0;
        virtual void setSelectedSampleFineTune (int cents) = 0;
        /** The root note menu of the instrument's selected sample, over the middle of the editor. */
        virtual void showRootNoteMenu (int instrument) = 0;
        virtual void loopSelection() = 0;
        virtual void showLoopPointPicker (bool start) = 0;
        virtual void promptRenameInstrument (int index) = 0;
    };

    /** The panels the commands drive, all owned by the editor. */
    struct Panels
    {
        PatternEditor& grid;
        QuorNoteRhythmPanel& rhythmPanel;
        QuorNoteStepsPanel& stepsPanel;
        FoldablePanel& rhythmFold;
        FoldablePanel& samplesFold;
        QuorNoteTransportStrip& transportStrip;
        QuorNoteInspector& inspector;
        SamplerViewShell& samplerView;
        QuorNoteWaveformEditor& samplerWaveformEditor;
        QuorNoteWaveformEditor& waveformEditor;
        QuorNoteWaveformStrip& waveformStrip;
        QuorNoteInstrumentBar& instrumentBar;
        QuorNoteChromeBar& chromeBar;
    };

    PaletteCatalogue (Actions& actions, const Panels& panels, const QuorNoteAudioProcessor& processor);

    /** Every group below, in catalogue order. */
    void registerFixedCommands (CatalogueBuilder&);

    void registerFileEditViewCommands (CatalogueBuilder&);
    void registerTransportSettingsCommands (CatalogueBuilder&);
    void registerRhythmStepsCommands (CatalogueBuilder&);
    void registerArrangementCommands (CatalogueBuilder&);
    void registerSampleEditingCommands (CatalogueBuilder&);
    void registerSamplePreviewTuneLoopCommands (CatalogueBuilder&);
    void registerKeyzoneSamplerViewCommands (CatalogueBuilder&);
    void registerInstrumentPlaybackCommands (CatalogueBuilder&);
    void registerCaptureRecordingCommands (CatalogueBuilder&);
    void registerPatternEditingFileCommands (CatalogueBuilder&);
    void registerRecentTextSizeSoundCommands (CatalogueBuilder&);
    void registerPanicTempoVolumeCommands (CatalogueBuilder&);
    void registerPatternViewTrackBookmarkCommands (CatalogueBuilder&);

private:
    Actions& actions;
    Panels panels;
    const QuorNoteAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (PaletteCatalogue)
};
} // namespace quornote
