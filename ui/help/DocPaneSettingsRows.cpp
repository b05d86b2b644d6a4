// The settings rows of the document pane: which setting each row key shows and writes, the
// rows' creation and binding, the 100 ms poll and the refresh on selecting the Settings tab.
#include "QuorNoteDocPane.h"

#include "core/StateKeys.h"

namespace quornote
{
namespace
{
using Settings = core::TypedSettings;
using Caches = QuorNoteDocPane::SyncCaches;

struct ToggleBinding
{
    const char* key;
    bool Caches::* cache;
    bool (*read) (const Settings&);
    void (*write) (Settings&, bool);
    bool refreshed;   // brought up to date when the Settings tab is selected
};

// In the order the poll visits them.
const ToggleBinding toggleBindings[] = {
    { "general.midi_pc",        &Caches::midiPc,        [] (const Settings& p) { return p.isMidiProgramChangeEnabled(); }, [] (Settings& p, bool on) { p.setMidiProgramChangeEnabled (on); }, true },
    { "general.welcome_tips",   &Caches::welcomeTips,   [] (const Settings& p) { return p.isWelcomeShown(); },             [] (Settings& p, bool on) { p.setWelcomeShown (on); },             false },
    { "samples.hud_chip",       &Caches::hudChip,       [] (const Settings& p) { return p.isHudEnabled(); },                   [] (Settings& p, bool on) { p.setHudEnabled (on); },               true },
    { "samples.click_audition", &Caches::clickAudition, [] (const Settings& p) { return p.isClickAuditionEnabled(); },         [] (Settings& p, bool on) { p.setClickAuditionEnabled (on); },     true },
    { "samples.auto_zc",        &Caches::autoZc,        [] (const Settings& p) { return p.isAutoZc(); },                       [] (Settings& p, bool on) { p.setAutoZc (on); },                   true },
    { "samples.prefer_oxx",     &Caches::preferOxx,     [] (const Settings& p) { return p.getOffsetPreferOxx(); },              [] (Settings& p, bool on) { p.setOffsetPreferOxx (on); },          true },
    { "grid.auto_note_off",     &Caches::autoNoteOff,   [] (const Settings& p) { return p.isAutoNoteOff(); },                  [] (Settings& p, bool on) { p.setAutoNoteOff (on); },              true },
    { "grid.midi_note_off",     &Caches::midiNoteOff,   [] (const Settings& p) { return p.isMidiNoteOff(); },                  [] (Settings& p, bool on) { p.setMidiNoteOff (on); },              true },
    { "grid.chord_names",       &Caches::chordNames,    [] (const Settings& p) { return p.isChordFriendly(); },                [] (Settings& p, bool on) { p.setChordFriendly (on); },            true },
    { "general.tooltips",       &Caches::tooltips,      [] (const Settings& p) { return p.getShowTooltips(); },                 [] (Settings& p, bool on) { p.setShowTooltips (on); },             true },
    { "grid.capture_buffer",    &Caches::captureBuffer, [] (const Settings& p) { return p.isCaptureEnabled(); },           [] (Settings& p, bool on) { p.setCaptureEnabled (on); },           true },
    { "samples.auto_preview",   &Caches::autoPreview,   [] (const Settings& p) { return p.isAutoPreviewOnClick(); },       [] (Settings& p, bool on) { p.setAutoPreviewOnClick (on); },       true },
};

int amigaIndex (core::AmigaResampling model)
{
    // The menu lists the models from bright to off, the reverse of their stored order.
    if (model == core::AmigaResampling::A500)
        return 1;
    return model == core::AmigaResampling::A1200 ? 0 : 2;
}

struct ChoiceBinding
{
    const char* key;
    int Caches::* cache;   // null: not polled through a cache
    int (*read) (const Settings&);
    void (*write) (Settings&, int);
};

// In the order the poll visits them; every one of them is also refreshed.
const ChoiceBinding choiceBindings[] = {
    { "general.theme",          &Caches::theme,        [] (const Settings& p) { return p.getTheme(); },       [] (Settings& p, int i) { p.setTheme (i); } },
    { "grid.page_mode",         &Caches::pageMode,     [] (const Settings& p) { return p.getPageMode(); },    [] (Settings& p, int i) { p.setPageMode (i); } },
    { "grid.insert_scope",      &Caches::insertScope,  [] (const Settings& p) { return p.getInsertScope(); }, [] (Settings& p, int i) { p.setInsertScope (i); } },
    { "midi.record_voices",     &Caches::recordVoices, [] (const Settings& p) { return p.isRecordPoly() ? 0 : 1; }, [] (Settings& p, int i) { p.setRecordPoly (i == 0); } },
    { "transport.module_style", &Caches::moduleStyle,
      [] (const Settings& p) { return p.getModuleStyle() == core::ModuleStyle::Authentic ? 0 : 1; },
      [] (Settings& p, int i) { p.setModuleStyle (i == 0 ? core::ModuleStyle::Authentic : core::ModuleStyle::Quor); } },
    { "transport.amiga_model",  &Caches::amigaModel,
      [] (const Settings& p) { return amigaIndex (p.getAmigaResampling()); },
      [] (Settings& p, int i) { p.setAmigaResampling (i == 0 ? core::AmigaResampling::A1200
                                                              : i == 1 ? core::AmigaResampling::A500 : core::AmigaResampling::Off); } },
    { "grid.view_mode",         &Caches::viewMode,     [] (const Settings& p) { return p.getViewMode(); }, [] (Settings& p, int i) { p.setViewMode (i); } },
    { "midi.dragout_velocity",  &Caches::dragOutVelocity,
      [] (const Settings& p) { return p.getDragOutVelocity(); },
      [] (Settings& p, int i) { p.setDragOutVelocity (i); } },
    // The text scale is polled as a float (the pane's own scale), not through a cache.
    { "general.text_size",      nullptr,
      [] (const Settings& p) { return textSizeIndexForScale (p.getDocFontScale()); },
      [] (Settings& p, int i) { p.setDocFontScale (scaleForTextSizeIndex (i)); } },
};

struct SliderBinding
{
    const char* key;
    int Caches::* cache;
    int (*read) (const Settings&);
    void (*write) (Settings&, int);
    void (*reset) (Settings&);
};

const SliderBinding sliderBindings[] = {
    { "general.zoom",       &Caches::zoom,
      [] (const Settings& p) { return (int) p.getUserZoomPercent(); },
      [] (Settings& p, int v) { p.setUserZoomPercent (v); },
      [] (Settings& p) { p.setUserZoomPercent (100); } },
    { "grid.capture_split", &Caches::captureSplit,
      [] (const Settings& p) { return (int) p.getCaptureSplitBars(); },
      [] (Settings& p, int v) { p.setCaptureSplitBars (v); },
      [] (Settings& p) { p.setCaptureSplitBars (5); } },
};

template <typename Binding, size_t n>
const Binding* findBinding (const Binding (&bindings)[n], const juce::String& key)
{
    for (const auto& binding : bindings)
        if (key == binding.key)
            return &binding;
    return nullptr;
}

template <typename Row>
Row* findRow (std::map<juce::String, std::unique_ptr<Row>>& rows, const juce::String& key)
{
    const auto found = rows.find (key);
    return found != rows.end() ? found->second.get() : nullptr;
}

/** The row of a key; the first time, it is made, added to the pane in front of the other
    children, bound and registered. */
template <typename Row, typename Make, typename Bind>
Row& rowFor (juce::Component& pane, std::map<juce::String, std::unique_ptr<Row>>& rows, const juce::String& key,
             Make&& make, Bind&& bind)
{
    if (auto* existing = findRow (rows, key))
        return *existing;

    std::unique_ptr<Row> created = make();
    pane.addAndMakeVisible (*created);
    bind (*created);
    auto& row = *created;
    rows.emplace (key, std::move (created));
    return row;
}
} // namespace

//============================================================================== Placing
void QuorNoteDocPane::placeRow (juce::Component& row, juce::Rectangle<int> bounds)
{
    rowsPlacedThisPaint.insert (&row);
    row.setBounds (bounds);

    // A row scrolled up into the search band would cover the field: it stays hidden until its
    // top is back in the content area, where the card text it belongs to is drawn.
    const bool inView = bounds.getY() >= 39;
    if (row.isVisible() != inView)
        row.setVisible (inView);
}

void QuorNoteDocPane::hideUnplacedRows()
{
    const auto hide = [this] (juce::Component& row)
    {
        if (rowsPlacedThisPaint.count (&row) == 0 && row.isVisible())
            row.setVisible (false);
    };

    for (auto& [key, row] : toggleRows) hide (*row);
    for (auto& [key, row] : sliderRows) hide (*row);
    for (auto& [key, row] : choiceRows) hide (*row);
}

void QuorNoteDocPane::ensureToggleRow (const juce::String& key, juce::Rectangle<int> bounds)
{
    auto& row = rowFor (*this, toggleRows, key, []
    {
        auto created = std::make_unique<DocToggleSwitch>();
        created->setOpaque (false);
        return created;
    }, [this, &key] (DocToggleSwitch& created) { bindToggleRow (created, key); });

    placeRow (row, bounds);
}

void QuorNoteDocPane::ensureSliderRow (const DocBlock& block, juce::Rectangle<int> bounds)
{
    auto& row = rowFor (*this, sliderRows, block.key, [this, &block]
    {
        auto created = std::make_unique<DocSliderControl>();
        created->setTypeface (typeface);
        created->setRange (block.minimum, block.maximum, block.step);
        created->setDefaultValue (block.defaultValue);
        created->setSuffix (block.suffix);
        created->setMarks (std::vector<int> (block.marks.begin(), block.marks.end()));
        return created;
    }, [this, &block] (DocSliderControl& created) { bindSliderRow (created, block.key); });

    placeRow (row, bounds);
}

void QuorNoteDocPane::ensureChoiceRow (const DocBlock& block, juce::Rectangle<int> bounds)
{
    auto& row = rowFor (*this, choiceRows, block.key, [this, &block]
    {
        auto created = std::make_unique<DocChoiceControl>();
        created->setTypeface (typeface);
        created->setOptions (block.options, block.swatches);
        return created;
    }, [this, &block] (DocChoiceControl& created) { bindChoiceRow (created, block.key); });

    placeRow (row, bounds);
}

//============================================================================== Binding
void QuorNoteDocPane::bindToggleRow (DocToggleSwitch& row, const juce::String& key)
{
    const auto* binding = findBinding (toggleBindings, key);
    if (binding == nullptr || settings == nullptr)
        return;

    const bool on = binding->read (*settings);
    if (on != row.isOn)
        row.setOn (on, false);

    // What the row shows now is what the poll has seen: a change made before its next tick,
    // even one back to an older value, is then still told apart.
    syncCaches.*(binding->cache) = on;

    row.onToggle = [p = settings, write = binding->write] (bool state) { write (*p, state); };
}

void QuorNoteDocPane::bindSliderRow (DocSliderControl& row, const juce::String& key)
{
    const auto* binding = findBinding (sliderBindings, key);
    if (binding == nullptr || settings == nullptr)
        return;

    const int value = binding->read (*settings);
    row.setValue (value, false);
    syncCaches.*(binding->cache) = value;
    row.onChange = [p = settings, write = binding->write] (int newValue) { write (*p, newValue); };
    row.onReset = [p = settings, reset = binding->reset] { reset (*p); };
}

void QuorNoteDocPane::bindChoiceRow (DocChoiceControl& row, const juce::String& key)
{
    const auto* binding = findBinding (choiceBindings, key);
    if (binding == nullptr || settings == nullptr)
        return;

    const int index = binding->read (*settings);
    row.setSelectedIndex (index, false);
    if (binding->cache != nullptr)
        syncCaches.*(binding->cache) = index;
    row.onChange = [p = settings, write = binding->write] (int picked) { write (*p, picked); };
}

//============================================================================== Keeping rows in step
void QuorNoteDocPane::syncToggleRow (bool value, bool& cache, const juce::String& key)
{
    if (value == cache)
        return;

    cache = value;
    if (auto* row = findRow (toggleRows, key); row != nullptr && row->isOn != value)
        row->setOn (value, false);
}

void QuorNoteDocPane::syncSliderRow (int value, int& cache, const juce::String& key)
{
    if (value == cache)
        return;

    cache = value;
    if (auto* row = findRow (sliderRows, key))
        row->setValue (value, false);
}

void QuorNoteDocPane::syncChoiceRow (int index, int& cache, const juce::String& key)
{
    if (index == cache)
        return;

    cache = index;
    if (auto* row = findRow (choiceRows, key))
        row->setSelectedIndex (index, false);
}

void QuorNoteDocPane::LiveControlsPoll::timerCallback()
{
    auto* settings = pane.settings;
    if (settings == nullptr)
        return;

    auto& caches = pane.syncCaches;

    for (const auto& binding : toggleBindings)
        pane.syncToggleRow (binding.read (*settings), caches.*(binding.cache), binding.key);

    for (const auto& binding : choiceBindings)
        if (binding.cache != nullptr)
            pane.syncChoiceRow (binding.read (*settings), caches.*(binding.cache), binding.key);

    for (const auto& binding : sliderBindings)
        pane.syncSliderRow (binding.read (*settings), caches.*(binding.cache), binding.key);

    const float scale = settings->getDocFontScale();
    if (std::abs (scale - pane.cachedDocScale) <= 0.0001f)
        return;

    pane.cachedDocScale = scale;
    pane.docScale = scale;
    pane.updateFonts();
    if (auto* row = findRow (pane.choiceRows, "general.text_size"))
        row->setSelectedIndex (textSizeIndexForScale (scale), false);
    pane.repaint();
}

void QuorNoteDocPane::refreshSettingsRows()
{
    if (settings == nullptr)
        return;

    for (auto& [key, row] : toggleRows)
        if (const auto* binding = findBinding (toggleBindings, key); binding != nullptr && binding->refreshed)
            if (const bool on = binding->read (*settings); on != row->isOn)
                row->setOn (on, false);

    for (auto& [key, row] : choiceRows)
        if (const auto* binding = findBinding (choiceBindings, key))
            row->setSelectedIndex (binding->read (*settings), false);

    for (auto& [key, row] : sliderRows)
        if (const auto* binding = findBinding (sliderBindings, key))
            row->setValue (binding->read (*settings), false);
}

void QuorNoteDocPane::visibilityChanged()
{
    if (isVisible() && isOnScreen() && settings != nullptr)
    {
        if (! liveControlsPoll.isTimerRunning())
            liveControlsPoll.startTimer (100);
    }
    else
    {
        liveControlsPoll.stopTimer();
    }
}
} // namespace quornote
