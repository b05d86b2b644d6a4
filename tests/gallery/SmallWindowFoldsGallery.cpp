// The smallest window at 200 % with panels the user opened one after another: RHYTHM's generator
// (EUCLID) and then TRANSPORT, and then SAMPLES as well; the panel opened last folds those opened
// before it as far as the grid needs to keep its rows. And the grid at 200 % after RHYTHM was
// opened and folded again by its header, with the cursor on row 04: it shows the rows it showed
// before, row 000 among them. And the smallest window at 150 % with SAMPLES opened, after TRACKER
// was folded and opened again: SAMPLES open, RHYTHM folded again, the grid to the window's bottom.
#include "GalleryEditor.h"

namespace
{
/** The smallest window at the zoom (200 % unless named) with the gallery's song, or a new song's
    16-row pattern. */
std::shared_ptr<EditorPicture> smallestAtTwiceTheZoom (const GalleryContext& context, bool newSong = false, int zoom = 200)
{
    auto picture = std::make_shared<EditorPicture> (context, [newSong, zoom] (QuorNoteAudioProcessor& p)
    {
        if (newSong)
            p.setSong (makeDefaultSong(), false);
        p.setUserZoomPercent (zoom);
        p.setRhythmMode (0);
    });
    const auto smallest = QuorNoteEditor::smallestSizeAt (zoom);
    picture->harness.setSize (smallest.x, smallest.y);
    return picture;
}

/** Opens the panels as the user would, one after another, each settled before the next. */
void openByHand (EditorPicture& picture, std::initializer_list<quornote::FoldablePanel*> panels)
{
    for (auto* panel : panels)
    {
        panel->requestFold (false, false);
        picture.harness.pump();
        picture.harness.editor->resized();   // the room the opened panel asked for is made as it lays out
        picture.harness.pump();
    }
}
} // namespace

static const GalleryRegistrar smallWindowFoldPictures ("small-window-folds", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;

    auto two = smallestAtTwiceTheZoom (context);
    auto twoEditor = inside (*two->harness.editor);
    openByHand (*two, { &twoEditor.rhythmFold, &twoEditor.transportFold });
    pictures.push_back (editorPictureOf ("editor-minimum-two-panels-zoom200", two, two->editor()));

    auto three = smallestAtTwiceTheZoom (context);
    auto threeEditor = inside (*three->harness.editor);
    openByHand (*three, { &threeEditor.rhythmFold, &threeEditor.transportFold, &threeEditor.samplesFold });
    pictures.push_back (editorPictureOf ("editor-minimum-three-panels-zoom200", three, three->editor()));

    auto roundTrip = smallestAtTwiceTheZoom (context, true);
    auto tripEditor = inside (*roundTrip->harness.editor);
    auto& grid = tripEditor.patternEditor;
    grid.setCursorRow (4);
    grid.scrollToCursor();
    const auto settled = [tripEditor] { return ! tripEditor.rhythmFold.isAnimating() && ! tripEditor.trackerFold.isAnimating(); };
    tripEditor.rhythmFold.requestFold (false, true);
    roundTrip->harness.pumpUntil (settled);
    tripEditor.rhythmFold.requestFold (true, true);
    roundTrip->harness.pumpUntil (settled);
    pictures.push_back (editorPictureOf ("editor-after-rhythm-zoom200", roundTrip, roundTrip->editor()));

    auto trackerTrip = smallestAtTwiceTheZoom (context, false, 150);
    auto trackerEditor = inside (*trackerTrip->harness.editor);
    openByHand (*trackerTrip, { &trackerEditor.samplesFold });
    const auto still = [trackerEditor]
    {
        for (auto* fold : { &trackerEditor.samplesFold, &trackerEditor.rhythmFold, &trackerEditor.trackerFold })
            if (fold->isAnimating())
                return false;
        return true;
    };
    trackerEditor.trackerFold.requestFold (true, true);
    trackerTrip->harness.pumpUntil (still);
    trackerEditor.trackerFold.requestFold (false, true);
    trackerTrip->harness.pumpUntil (still);
    pictures.push_back (editorPictureOf ("editor-after-tracker-zoom150", trackerTrip, trackerTrip->editor()));
    return pictures;
});
