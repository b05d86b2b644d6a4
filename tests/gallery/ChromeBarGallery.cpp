// The chrome bar's pictures: a sheet of bars at the widths of layout levels 0, 3, 6 and 7, with
// the standalone and the plug-in title, undo and redo named or empty, the keyboard shown, and
// a hover on the MIDI chip; the on-screen keyboard with lit keys.
#include "GalleryRegistry.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/panels/QuorNoteChromeBar.h"
#include "ui/panels/QuorNoteKeyboard.h"

#include "../GuiEvents.h"

using namespace quornote;

namespace
{
// Bars, labels and widths are parallel lists filled in one pass over the rows table, so index i
// means the same row in the constructor, resized and paint.
class ChromeBarSheet : public juce::Component
{
public:
    explicit ChromeBarSheet (int themeIndex)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        // Child components without a look of their own inherit this one, so one call themes the
        // bars as well as the sheet.
        setLookAndFeel (&lnf);

        const struct { const char* label; int available; bool standalone; } rows[] = {
            { "Standalone, level 0: playing (levels, hold ticks, CPU 12%), undo and redo named, keyboard shown, hover on the MIDI chip", 700, true },
            { "Plug-in, level 0: VST EDITION under the title, nothing to redo, muted", 560, false },
            { "Standalone, level 3: undo and redo as icons, the narrow meter at -12 dB with the sensitivity chip before it, CPU 70%", 330, true },
            { "Plug-in, level 6: the volume chip in place of the meter, at -6 dB", 140, false },
            { "Standalone, level 7: title, undo, redo, zoom and menu", 90, true },
        };

        for (const auto& row : rows)
        {
            auto* bar = bars.add (new QuorNoteChromeBar());
            labels.add (row.label);
            bar->setStandalone (row.standalone);
            // The title's width is read after setStandalone and added on top, so a row's available
            // figure does not depend on which title it shows: 700 gives 856 plus the title.
            widths.push_back (row.available + 156 + bar->getTitleWidth());
            addAndMakeVisible (bar);
        }

        // The fixed indices below follow the order of the rows table; inserting or moving a row
        // means renumbering them.
        bars[0]->setUndoRedoState (true, "Set note", true, "Delete rows");
        bars[0]->keyboardButton.setToggleState (true, juce::dontSendNotification);
        bars[1]->setUndoRedoState (true, "Set loop", false, {});
        bars[2]->setUndoRedoState (true, "Set note", false, {});
        bars[3]->setZoomPercent (135);

        // The louder pair goes in first and the quieter one second, so the hold ticks stay above
        // the current levels.
        bars[0]->meter.setLevels (0.9f, 0.7f, 0.12f);
        bars[0]->meter.setLevels (0.5f, 0.35f, 0.12f);
        bars[1]->setMasterGain (0.0f);
        bars[1]->meter.setLevels (0.6f, 0.6f, 0.3f);
        // Gain is linear: 20 * log10 (0.2512) is about -12 dB, and the 0.5 given to the next bar
        // is about -6 dB.
        bars[2]->setMasterGain (0.2512f);
        bars[2]->setSliceSensitivity (0.8f);
        bars[2]->meter.setLevels (0.95f, 0.99f, 0.7f);
        bars[3]->setMasterGain (0.5f);

        // Setting the size runs resized at once, so bars and widths must be complete by now. Five
        // rows give a height of 40 + 5 * 70 = 390.
        setSize (1000, 40 + (int) std::size (rows) * 70);
        // Sent after the layout, straight to the chip, so the hover needs no real pointer.
        bars[0]->midiChip.mouseEnter (testing_support::mouseAt (bars[0]->midiChip, { 5, 5 }));
    }

    ~ChromeBarSheet() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        // Each row takes 70 pixels: for i = 2 the label spans y 154 to 172 and the bar 174 to 214.
        for (int i = 0; i < bars.size(); ++i)
            bars[i]->setBounds (10, 34 + i * 70, widths[(size_t) i], 40);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setFont (13.0f);
        g.setColour (findColour (QuorColourId::textDim));
        for (int i = 0; i < bars.size(); ++i)
            g.drawText (labels[i], 12, 14 + i * 70, 980, 18, juce::Justification::left);
    }

private:
    // Declared before the bars so that it is destroyed after them.
    QuorLookAndFeel lnf;
    juce::OwnedArray<QuorNoteChromeBar> bars;
    juce::StringArray labels;
    std::vector<int> widths;
};
/** The on-screen keyboard at octave 4 with C-4, E-4 and G#-5 lit, pinned open, hovering "V". */
class KeyboardSheet : public juce::Component
{
public:
    KeyboardSheet (int themeIndex, const FontSet& fonts)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        keyboard.setLabelTypeface (fonts.regular);
        keyboard.setBounds (12, 12, 760, 150);
        // Twelve notes to an octave, counted from 0: 48 is 4 * 12, and 68 is 5 * 12 + 8, the G# of
        // octave 5.
        for (int note : { 48, 52, 68 })
            keyboard.setLitNote (note, true);
        keyboard.keepOpen = true;
        addAndMakeVisible (keyboard);
        // The point is in the keyboard's own coordinates, 10 pixels above its bottom edge, so it
        // depends on the bounds set above.
        keyboard.mouseMove (testing_support::mouseAt (keyboard, { 182, 140 }));
        setSize (784, 174);
    }

    // Detaches the look before the member is destroyed, since the component base outlives it.
    ~KeyboardSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (QuorColourId::background)); }

private:
    QuorLookAndFeel lnf;
    QuorNoteKeyboard keyboard;
};
} // namespace

static const GalleryRegistrar chromeBarPictures ("chromebar", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    pictures.push_back (makeGalleryPicture ("chromebar", std::make_unique<ChromeBarSheet> (context.themeIndex)));
    pictures.push_back (makeGalleryPicture ("chromebar-keyboard", std::make_unique<KeyboardSheet> (context.themeIndex, context.fonts)));
    return pictures;
});
