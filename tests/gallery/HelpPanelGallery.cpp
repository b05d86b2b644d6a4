// The help panel and the quick-help cards of the gallery, each over the editor with the gallery's
// song: the help home, a topic, the release notes, the settings tab, a search, and both cards.
#include "GalleryEditor.h"

#include "ui/help/QuickHelpModal.h"

using namespace quornote;

namespace
{
// The panel is already visible and in front when select runs, so the callback only has to choose
// what it shows. The false passed to toFront leaves the keyboard focus where it was.
void showPanel (QuorNoteEditor& editor, const std::function<void (QuorNoteHelpPanel&)>& select)
{
    inside (editor).helpPanel.setVisible (true);
    inside (editor).helpPanel.toFront (false);
    select (inside (editor).helpPanel);
}
} // namespace

static const GalleryRegistrar helpPanelPictures ("helppanel", [] (const GalleryContext& context)
{
    std::vector<GalleryPicture> pictures;
    // Each picture gets an EditorPicture of its own, so a tab, page or card opened for one can't
    // show up in the next. The open callback runs at once, before the picture is stored, which is
    // why the callbacks below may capture context by reference.
    const auto add = [&] (const juce::String& name, const std::function<void (QuorNoteEditor&)>& open)
    {
        auto picture = std::make_shared<EditorPicture> (context);
        open (picture->editor());
        pictures.push_back (editorPictureOf (name, picture, picture->editor()));
    };

    add ("helppanel-home", [] (QuorNoteEditor& e) { showPanel (e, [] (QuorNoteHelpPanel& p) { p.showHelpHome(); }); });
    add ("helppanel-topic", [] (QuorNoteEditor& e)
    {
        showPanel (e, [] (QuorNoteHelpPanel& p) { p.setTab (0); p.helpPane.openPage ("grid"); });
    });
    add ("helppanel-whatsnew", [] (QuorNoteEditor& e)
    {
        showPanel (e, [] (QuorNoteHelpPanel& p) { p.setTab (0); p.helpPane.openPage ("whatsnew"); });
    });
    add ("helppanel-glossary", [] (QuorNoteEditor& e)
    {
        showPanel (e, [] (QuorNoteHelpPanel& p)
        {
            p.setTab (0);
            p.helpPane.openPage ("glossary");
            // Puts the entry straight into the pane's set of expanded pages, so one glossary card
            // is open without a click.
            p.helpPane.expandedPages.insert ("glossary.hex");
        });
    });
    add ("helppanel-search", [] (QuorNoteEditor& e)
    {
        showPanel (e, [] (QuorNoteHelpPanel& p)
        {
            p.showHelpHome();
            p.helpPane.searchField.setText ("loop", juce::dontSendNotification);
            // The text was set without a notification, so the search has to be applied by hand.
            p.helpPane.applySearchText();
        });
    });
    add ("helppanel-settings", [] (QuorNoteEditor& e) { showPanel (e, [] (QuorNoteHelpPanel& p) { p.setTab (1); }); });

    add ("quickhelp-sampler", [&context] (QuorNoteEditor& e)
    {
        e.dialogHost().samplerHelpModal().open (std::make_unique<SamplerHelpModal> (1, 0, context.fonts), inside (e).content);
    });
    add ("quickhelp-sampler-narrow", [&context] (QuorNoteEditor& e)
    {
        auto& modal = e.dialogHost().samplerHelpModal().open (std::make_unique<SamplerHelpModal> (0, 1, context.fonts), inside (e).content);
        // open returns the modal it was given, and its bounds are replaced afterwards: 390 px wide
        // at the left edge, still as tall as the content.
        modal.setBounds (0, 0, 390, inside (e).content.getHeight());
    });
    add ("quickhelp-steps", [&context] (QuorNoteEditor& e)
    {
        e.dialogHost().lensLegendModal().open (std::make_unique<LensLegendModal> (0, context.fonts), inside (e).content);
    });

    return pictures;
});
