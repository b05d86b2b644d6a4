// The grid after the sampler's round trip: QuorStation's window at 1400 x 900 with a 16-row
// pattern and the cursor on row 0B, the sampler opened from the SAMPLES header and closed again.
// Every row of the pattern shows, row 000 first, as before the sampler opened.
#include "GalleryEditor.h"

static const GalleryRegistrar samplerRoundTripPictures ("sampler-round-trip", [] (const GalleryContext& context)
{
    auto picture = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p)
    {
        auto song = makeDefaultSong();
        for (int row = 0; row < 16; row += 2)
        {
            auto& cell = song.patterns.front().getCell (row, 0);
            cell.note = (std::uint8_t) (48 + row);
            cell.instrument = 1;
        }
        p.setSong (std::move (song), true);
        p.setTrackerFolded (false);
        p.setSamplesFolded (false);
    });
    auto& harness = picture->harness;
    auto& e = picture->editor();
    harness.setSize (1400, 900);

    auto& grid = inside (e).patternEditor;
    grid.setCursorRow (0x0B);
    grid.scrollToCursor();
    const auto settled = [&e] { return ! inside (e).trackerFold.isAnimating() && ! inside (e).samplesFold.isAnimating()
                                    && ! inside (e).rhythmFold.isAnimating(); };
    inside (e).samplesFold.setSamplerToggle (true);
    harness.pumpUntil (settled);
    inside (e).samplesFold.setSamplerToggle (false);
    harness.pumpUntil (settled);

    std::vector<GalleryPicture> pictures;
    pictures.push_back (editorPictureOf ("editor-after-sampler", picture, e));
    return pictures;
});
