// The help reader and the settings page of the gallery: every settings section as the page
// shows it, bound to a real processor, and a help page that holds every block kind.
#include "HelpGallery.h"

#include "core/QuorNoteAudioProcessor.h"
#include "ui/help/QuorNoteDocPane.h"
#include "ui/look/ColourTheme.h"
#include "ui/look/QuorLookAndFeel.h"

using namespace quornote;

namespace
{
std::vector<DocSection> fixtureSections()
{
    return { { "fixture", "Every block kind", "Bk", 0xffe0a030, "One page of each kind of block." },
             { "glossary", "Glossary", "?A", 0xff8e8a82, "Plain definitions." } };
}

std::vector<DocPage> fixturePages()
{
    const juce::String body { "Every row of a pattern holds a note, an instrument, a volume and two effect commands. "
                              "The sequence plays the patterns in order, one row after the other, at the song's tempo." };

    auto note = makeParagraph ("A note in the smaller size, for an aside that matters less than the text around it.");
    note.kind = DocBlockKind::Note;
    auto heading = makeParagraph ("A heading with its accent bar");
    heading.kind = DocBlockKind::Heading;

    auto button = makeCommunityButton();
    button.link.label.clear();

    std::vector<DocPage> pages;
    pages.push_back (makeDocPage ("fixture.text", "fixture", "Paragraphs, lists and headings", {
        heading,
        makeParagraph (body),
        makeParagraph ("Three ways to start a song:"),
        makeBulletList ({ "Drop a sound file onto the window -- it becomes an instrument.",
                          "Open a .quor song or import a module (.xm, .mod, .s3m, .it).",
                          "Type notes into the grid with the computer keyboard." }),
        makeSubheading ("Step by step"),
        makeNumberedList ({ "Press SPACE to play.", "Press Esc to switch edit mode on.",
                            "Type Z, S, X -> notes C, C#, D land under the cursor." }),
        note,
        makeCallout ("Tip -- hold Shift while typing notes to stack them into a chord on one row.") }));

    pages.push_back (makeDocPage ("fixture.keys", "fixture", "Keys and links", {
        makeKeyList ({ "Ctrl+C\tCopy the selection (note + instrument + volume + FX)", "Ctrl+Shift+V\tPaste and mix",
                       "F1", "Alt+1-9\tRun a favourite command" }),
        makeLink ("help", "fixture.text", "Back to paragraphs"),
        makeLink ("settings", "grid.page_mode", {}),
        button }));

    pages.push_back (makeDocPage ("glossary.row", "glossary", "Row (folded)", { makeParagraph (body) }, true));
    pages.push_back (makeDocPage ("glossary.tick", "glossary", "Tick (opened)", { makeParagraph (body) }, true));
    return pages;
}

/** A pane in one theme on its own look and feel, sized to show everything it holds. */
class PaneSheet : public juce::Component
{
public:
    PaneSheet (int themeIndex, const FontSet& fonts, int mode, QuorNoteAudioProcessor* processor)
        : pane (mode)
    {
        lnf.setTheme (makeThemeForIndex (themeIndex));
        setLookAndFeel (&lnf);
        pane.setTypeface (fonts.regular);
        pane.settings = processor;
        addAndMakeVisible (pane);
    }

    ~PaneSheet() override { setLookAndFeel (nullptr); }

    /** Shows a section whole: the pane grows to the section's height. */
    void showSection (const juce::String& sectionId, int width)
    {
        pane.openPage (sectionId);
        pane.setSize (width, 600);
        const int height = juce::jmax (600, pane.contentHeight() + 39);
        setSize (width, height);
        pane.setBounds (getLocalBounds());
    }

    QuorLookAndFeel lnf;
    QuorNoteDocPane pane;
    std::vector<DocSection> sections = fixtureSections();
    std::vector<DocPage> pages = fixturePages();
};
} // namespace

std::vector<GalleryPicture> makeHelpPictures (int themeIndex, const FontSet& fonts)
{
    std::vector<GalleryPicture> pictures;

    // The settings page, section by section, with its rows bound to a real processor that holds
    // a few settings away from their defaults.
    auto processor = std::make_shared<QuorNoteAudioProcessor>();
    processor->setUserZoomPercent (125);
    processor->setTheme (themeIndex);
    processor->setChordFriendly (true);
    processor->setAmigaResampling (core::AmigaResampling::A500);

    for (const auto& section : { "general", "samples", "grid", "midi", "about" })
    {
        auto sheet = std::make_shared<PaneSheet> (themeIndex, fonts, 1, processor.get());
        sheet->showSection (section, 1000);
        sheet->pane.liveControlsPoll.timerCallback();
        pictures.push_back ({ juce::String ("settings-") + section, processor, sheet });
    }

    // The help fixture: every block kind, one folded and one opened glossary card, one flashing card.
    auto help = std::make_shared<PaneSheet> (themeIndex, fonts, 0, nullptr);
    help->pane.useDocuments (help->sections, help->pages);
    help->showSection ("fixture", 1000);
    pictures.push_back ({ "help-blocks", nullptr, help });

    auto glossary = std::make_shared<PaneSheet> (themeIndex, fonts, 0, nullptr);
    glossary->pane.useDocuments (glossary->sections, glossary->pages);
    glossary->pane.expandedPages.insert ("glossary.tick");
    glossary->pane.millisecondCounter = [] { return (juce::uint32) 10300; };
    glossary->pane.flashPageId = "glossary.tick";
    glossary->pane.flashStartMs = 10000;   // half way through its fade
    glossary->showSection ("glossary", 760);
    pictures.push_back ({ "help-glossary", nullptr, glossary });

    // The largest reading size, adopted by the pane's poll as a change made elsewhere.
    auto largeSettings = std::make_shared<QuorNoteAudioProcessor>();
    largeSettings->setDocFontScale (1.6f);
    auto large = std::make_shared<PaneSheet> (themeIndex, fonts, 1, largeSettings.get());
    large->pane.liveControlsPoll.timerCallback();
    large->showSection ("samples", 900);
    pictures.push_back ({ "settings-largest-text", largeSettings, large });

    // A search that finds nothing, in a narrower pane.
    auto empty = std::make_shared<PaneSheet> (themeIndex, fonts, 1, processor.get());
    empty->pane.searchField.setText ("xyz", juce::dontSendNotification);
    empty->pane.searchText = "xyz";
    empty->showSection ("grid", 700);
    pictures.push_back ({ "settings-no-match", processor, empty });

    return pictures;
}

static const GalleryRegistrar helpPictures ("help", [] (const GalleryContext& context)
{
    return makeHelpPictures (context.themeIndex, context.fonts);
});
