// The welcome card's pictures: the card over the editor and its song as a first start shows it,
// with the "Tracker grid" tile hovered and the first tip, and with the notice of a damaged session
// over it; then the card alone on each of the carousel's three body layouts (steps, keys, text
// with a key hint) and two spotlights.
#include "GalleryEditor.h"

#include "../GuiEvents.h"

namespace
{
void hoverTile (EditorInternals::WelcomeCard& card, int tile)
{
    auto& spot = card.tileHotspots[(size_t) tile];
    spot.mouseEnter (testing_support::mouseAt (spot, { 5, 5 }));
}
} // namespace

static const GalleryRegistrar welcomePictures ("welcome", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;

    auto first = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p) { p.setWelcomeShown (true); });
    hoverTile (inside (first->editor()).welcomeCard, 4);
    pictures.push_back (editorPictureOf ("welcome-editor", first, first->editor()));

    // A start from a session that could not be read: the notice is read over the card.
    auto damaged = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p) { p.setWelcomeShown (true); });
    damaged->editor().setStatusMessage ("The session state is damaged; nothing was restored. The session file as it was is kept as "
                                        "/home/user/.config/QuorStation/QuorStation.settings.damaged-20250301-101500.");
    pictures.push_back (editorPictureOf ("welcome-damaged-session", damaged, damaged->editor()));

    // One tip of each body layout, the card painted at its logical size through the editor's look.
    const struct { const char* name; int tip; int hovered; } tips[] = {
        { "welcome-keys", 2, 1 }, { "welcome-newcomer", 3, -1 }, { "welcome-veteran", 5, 5 }, { "welcome-record", 11, 0 }, { "welcome-palette", 7, -1 },
    };
    for (const auto& t : tips)
    {
        auto owner = std::make_shared<EditorPicture> (context, [] (QuorNoteAudioProcessor& p) { p.setWelcomeShown (true); });
        auto& card = inside (owner->editor()).welcomeCard;
        card.carousel.currentIndex = t.tip;
        if (t.hovered >= 0)
            hoverTile (card, t.hovered);
        pictures.push_back ({ t.name, owner, std::shared_ptr<juce::Component> (owner, &card) });
    }
    return pictures;
});
