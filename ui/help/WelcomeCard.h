// The first-run welcome card drawn over the editor at 640 x 536 and scaled by the editor: banner,
// six feature tiles, the tip carousel with its version chip, and the footer. Owned by
// QuorNoteEditor, which names it QuorNoteEditor::WelcomeCard and decides when it is shown.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace quornote
{
class WelcomeCard : public juce::Component
{
public:
    /** The deck of tips under the tiles, flipped with two arrows or a row of dots. */
    class Carousel : public juce::Component
    {
    public:
        struct Tip
        {
            juce::String title;
            int colourKind = 0;
            int group = 0;
            int layout = 0;      // 0 numbered steps, 1 key list, 2 text
            juce::StringArray lines;
            std::vector<std::pair<juce::String, juce::String>> keys;
            juce::String id;
        };

        Carousel();

        /** The twelve tips; the product word and tip 3's second sentence follow the deliverable. */
        static std::vector<Tip> makeDeck (bool standalone);

        /** Makes the first tip with this id current; an unknown or empty id changes nothing. */
        void showTipWithId (const juce::String& id);

        int currentIndex = 0;
        std::vector<Tip> tips;
        juce::Typeface::Ptr titleTypeface, bodyTypeface;
        std::vector<juce::Rectangle<int>> dotBounds;
        juce::Rectangle<int> prevBounds, nextBounds, titleBounds, bodyBounds;

        void mouseUp (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void layOut();
        int tipUnder (juce::Point<int> p) const;   // -1 none, -2 previous, -3 next, else a dot
        juce::Colour tipColour() const;
        juce::Font font (float height, bool bold) const;
        int paintKeyChip (juce::Graphics&, int x, int y, const juce::String& key, juce::Colour tip) const;
        void paintSteps (juce::Graphics&, const Tip&, juce::Colour tip) const;
        void paintKeys (juce::Graphics&, const Tip&, juce::Colour tip) const;
        void paintText (juce::Graphics&, const Tip&, juce::Colour tip) const;

        JUCE_DECLARE_NON_COPYABLE (Carousel)
    };

    /** The "What's new" button in the banner. */
    class VersionChip : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        VersionChip();

        std::function<void()> onClick;
        bool hovered = false;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE (VersionChip)
    };

    /** An invisible mouse area over one feature tile. */
    class TileHotspot : public juce::Component
    {
    public:
        std::function<void()> onClick;
        std::function<void (bool entered)> onHover;

        void mouseEnter (const juce::MouseEvent&) override { if (onHover) onHover (true); }
        void mouseExit (const juce::MouseEvent&) override { if (onHover) onHover (false); }
        void mouseUp (const juce::MouseEvent& e) override
        {
            if (onClick && e.x >= 0 && e.y >= 0 && e.x < getWidth() && e.y < getHeight())
                onClick();
        }
        juce::MouseCursor getMouseCursor() override { return juce::MouseCursor::PointingHandCursor; }
    };

    /** One row of the feature tile table. */
    struct Tile
    {
        int glyph;
        const char* title;
        const char* description;
        int colourKind;
        bool isNew;
        const char* spotlightId;
    };
    static const std::array<Tile, 6> tileTable;

    /** Where every child and band of the card sits at a size; pure, so it is tested without painting. */
    struct Layout
    {
        juce::Rectangle<int> content, banner, intro, carousel, close, tick, link, chip;
        std::array<juce::Rectangle<int>, 6> hotspots, tiles;
        int footerTop = 0;
    };
    static Layout layoutFor (int width, int height);

    WelcomeCard();

    std::function<void (bool dontShowAgain)> onClose;
    std::function<void()> onOpenGuide;
    std::function<void()> onWhatsNew;

    Carousel carousel;
    std::array<TileHotspot, 6> tileHotspots;
    int hoveredTile = -1;
    juce::TextButton closeButton { "Close" };
    juce::ToggleButton dontShowToggle { "Don't show again" };
    juce::HyperlinkButton guideLink { "Open the full guide", {} };
    VersionChip versionChip;
    juce::Typeface::Ptr titleTypeface, bodyTypeface;

    void setTypefaces (juce::Typeface::Ptr title, juce::Typeface::Ptr body);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void paintTile (juce::Graphics&, int index, juce::Rectangle<int> tile) const;

    JUCE_DECLARE_NON_COPYABLE (WelcomeCard)
};

/** The card's fonts: the typeface at a height, or the default font of that height (bold when asked). */
juce::Font makeCardFont (const juce::Typeface::Ptr& typeface, float height, bool bold);

/** The version the card and its chip announce. */
inline constexpr const char* welcomeCardVersion = "0.3.1";
} // namespace quornote
