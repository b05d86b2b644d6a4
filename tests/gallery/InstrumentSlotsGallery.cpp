// The instrument slots of the gallery's real XM (its slots copied up to twelve) in one theme: the list with its thumbnails, the
// active row and the add row; the bar wide with overflow (the active slot hidden behind it), a
// flash and note labels; the bar with every chip in view; compact; and empty.
#include "GalleryRegistry.h"

#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"
#include "ui/sampler/QuorNoteInstrumentList.h"
#include "ui/sampler/QuorNoteTabLane.h"

#include <array>

using namespace quornote;

namespace
{
// Holds its own copy of the song, which the list reads for thumbnails, and one array of trigger
// times that all four bars read. Children are placed in the constructor, so there is no resized().
class SlotsSheet : public juce::Component
{
public:
    explicit SlotsSheet (const GalleryContext& context)
        : song (context.song)
    {
        // The module's slots, then copies of them until twelve: enough to overflow the bar.
        for (size_t i = 0; song.instruments.size() < 12 && ! context.song.instruments.empty(); ++i)
        {
            // Copied from context.song, whose count stays fixed while song grows: with 5 slots, i
            // runs from 0 to 6 and wraps back to the first slot at 5. The loop's empty check also
            // keeps the modulo from dividing by zero.
            auto copy = context.song.instruments[i % context.song.instruments.size()];
            // The number is the new slot's position counted from one, so the first copy in a song
            // of 5 ends in " 6".
            copy.name = juce::String (copy.name).trim().toStdString() + " " + std::to_string (song.instruments.size() + 1);
            song.instruments.push_back (std::move (copy));
        }

        lnf.setTheme (makeThemeForIndex (context.themeIndex));
        setLookAndFeel (&lnf);

        std::vector<juce::String> names, labels;
        std::vector<int> roots;
        for (size_t i = 0; i < song.instruments.size(); ++i)
        {
            names.push_back (juce::String (song.instruments[i].name));
            // Every third slot sits on one key, as a kit's slots do.
            const int key = i % 3 == 1 ? 36 + (int) i * 5 : -1;
            // A key of -1 stands for a slot without a key and goes with an empty label. Slots 1,
            // 4, 7 and 10 get 41, 56, 71 and 86.
            roots.push_back (key);
            static const char* const pitches[] = { "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-" };
            // For slot 1, key 41 gives 41 % 12 = 5, "F-", and 41 / 12 - 2 = 1, so the label reads
            // "F-1".
            labels.push_back (key >= 0 ? pitches[key % 12] + juce::String (key / 12 - 2) : juce::String());
        }

        list.setFonts (context.fonts);
        // Gives the list a pointer into song's own storage without copying, so song.instruments
        // must not change once the list is in use. Only a slot's first sample is read. The outputs
        // may already be written when this returns false, so the result decides whether they
        // count.
        list.getSampleData = [this] (int row, const float*& data, int& frames, int& channels)
        {
            if (row < 0 || row >= (int) song.instruments.size() || song.instruments[(size_t) row].samples.empty())
                return false;
            const auto& s = song.instruments[(size_t) row].samples.front();
            // At least 1, because the next step divides by it: 2000 values in 2 channels make 1000
            // frames.
            channels = std::max (1, (int) s.channels);
            data = s.frames.data();
            frames = (int) (s.frames.size() / (size_t) channels);
            return frames > 0;
        };
        list.setInstruments (names, 1);
        list.setBounds (10, 30, 280, 380);
        addAndMakeVisible (list);

        const auto now = juce::Time::getMillisecondCounter();
        times[0] = now - 100;                       // three quarters of a flash left
        // Shared set-up for the four lanes. Without names, the bar gets three empty vectors, which
        // makes the "No instruments" case.
        const auto setUp = [&] (QuorNoteTabLane& lane, int width, int y, int selected, bool withNames)
        {
            lane.bar.setFonts (context.fonts);
            lane.bar.setNames (withNames ? names : std::vector<juce::String>());
            lane.bar.setNoteLabels (withNames ? labels : std::vector<juce::String>());
            lane.bar.setRootNotes (withNames ? roots : std::vector<int>());
            lane.bar.setSelectedIndex (selected);
            lane.bar.setTriggerSource (times.data());
            lane.setBounds (310, y, width, 36);
            addAndMakeVisible (lane);
        };
        // Index 9 is the slot the caption calls 0A, as slots are counted from one in hex.
        setUp (overflow, 560, 30, 9, true);
        setUp (wide, 78 * 4 + 70, 100, 1, true);
        // Replaces the full list of names that setUp passed with the first four at most; the min
        // keeps the end iterator inside a shorter list.
        wide.bar.setNames ({ names.begin(), names.begin() + std::min<std::ptrdiff_t> (4, (std::ptrdiff_t) names.size()) });
        setUp (compact, 140, 170, 1, true);
        setUp (empty, 460, 240, 0, false);
        // A made-up mouse move at 100, 10 inside the bar, delivered by a direct call, so a chip
        // shows its hover state without a real pointer. It follows setUp, which gives the bar its
        // names and size.
        overflow.bar.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 10.0f },
                                                  {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &overflow.bar, &overflow.bar,
                                                  juce::Time::getCurrentTime(), { 100.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false));
        setSize (900, 420);
    }

    ~SlotsSheet() override
    {
        // Takes back the raw pointer into times from every bar before the members are destroyed.
        for (auto* lane : { &overflow, &wide, &compact, &empty })
            lane->bar.setTriggerSource (nullptr);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (QuorColourId::background));
        g.setColour (findColour (QuorColourId::textDim));
        g.setFont (12.0f);
        // The captions are placed by hand 20 or 22 px above the bounds set in the constructor, so
        // moving a lane means moving its caption too.
        g.drawText ("List: slot 02 active, thumbnails", 10, 8, 280, 18, juce::Justification::centredLeft);
        g.drawText ("Bar 560 px: overflow, slot 0A active behind it, 01 flashing, note labels, 02 hovered", 310, 8, 580, 18,
                    juce::Justification::centredLeft);
        g.drawText ("Bar with every chip in view", 310, 80, 580, 18, juce::Justification::centredLeft);
        g.drawText ("Compact (lane 140 px)", 310, 150, 580, 18, juce::Justification::centredLeft);
        g.drawText ("No instruments", 310, 220, 580, 18, juce::Justification::centredLeft);
    }

private:
    // Declared before the list and the lanes, as are lnf and times, so the data they point to is
    // destroyed after them.
    core::Song song;
    QuorLookAndFeel lnf;
    std::array<std::atomic<std::uint32_t>, 256> times {};
    QuorNoteInstrumentList list;
    QuorNoteTabLane overflow, wide, compact, empty;
};
} // namespace

static const GalleryRegistrar instrumentSlotPictures ("instrument-slots", [] (const GalleryContext& context)
{
    return std::vector<GalleryPicture> { makeGalleryPicture ("instrument-slots", std::make_unique<SlotsSheet> (context)) };
});
