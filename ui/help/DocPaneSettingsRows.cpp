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

juce::String pageKey (const core::SettingSpec& spec)
{
    return { spec.page.data(), spec.page.size() };
}

int amigaIndex (core::AmigaResampling model)
{
    // The menu lists the models from bright to off, the reverse of their stored order.
    if (model == core::AmigaResampling::A500)
        return 1;
    return model == core::AmigaResampling::A1200 ? 0 : 2;
}

/** A choice that shows something other than a whole-number setting's own value: a flag, a scale,
    or one of the song's settings. Every other control on the page shows the setting of the
    table's row that names its entry, by its type: a flag on a toggle, a whole number on a choice
    (as its index) or a slider. */
struct ChoiceBinding
{
    const char* key;
    int Caches::* cache;   // null: not polled through a cache
    int (*read) (const Settings&);
    void (*write) (Settings&, int);
};

// In the order the poll visits them, after the table's rows; every one of them is also refreshed.
const ChoiceBinding choiceBindings[] = {
    { "midi.record_voices",     &Caches::recordPoly,
      [] (const Settings& p) { return p.flag (core::Setting::recordPoly) ? 0 : 1; },
      [] (Settings& p, int i) { p.setFlag (core::Setting::recordPoly, i == 0); } },
    { "transport.module_style", &Caches::moduleStyle,
      [] (const Settings& p) { return p.getModuleStyle() == core::ModuleStyle::Authentic ? 0 : 1; },
      [] (Settings& p, int i) { p.setModuleStyle (i == 0 ? core::ModuleStyle::Authentic : core::ModuleStyle::Quor); } },
    { "transport.amiga_model",  &Caches::amigaModel,
      [] (const Settings& p) { return amigaIndex (p.getAmigaResampling()); },
      [] (Settings& p, int i) { p.setAmigaResampling (i == 0 ? core::AmigaResampling::A1200
                                                              : i == 1 ? core::AmigaResampling::A500 : core::AmigaResampling::Off); } },
    // The text scale is polled as a float (the pane's own scale), not through a cache.
    { "general.text_size",      nullptr,
      [] (const Settings& p) { return textSizeIndexForScale (p.real (core::Setting::docFontScale)); },
      [] (Settings& p, int i) { p.setReal (core::Setting::docFontScale, scaleForTextSizeIndex (i)); } },
};

const ChoiceBinding* findChoiceBinding (const juce::String& key)
{
    for (const auto& binding : choiceBindings)
        if (key == binding.key)
            return &binding;
    return nullptr;
}

/** The setting of the table whose page entry the key names and whose own value the control shows. */
bool findRowSetting (const juce::String& key, core::Setting& found)
{
    return findChoiceBinding (key) == nullptr && core::findSettingOnPage (key.toStdString(), found);
}

/** Whether selecting the Settings tab brings the setting's row up to date; the welcome tips are
    left to the poll. */
bool refreshedOnTab (core::Setting setting)
{
    return setting != core::Setting::welcomeShown;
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
int& QuorNoteDocPane::SyncCaches::of (core::Setting setting) noexcept
{
    static constexpr int SyncCaches::* caches[] = {
#define QUOR_SYNC_CACHE_MEMBER(key, ...) &SyncCaches::key,
        QUOR_SETTINGS (QUOR_SYNC_CACHE_MEMBER)
#undef QUOR_SYNC_CACHE_MEMBER
    };
    return this->*caches[static_cast<std::size_t> (setting)];
}

void QuorNoteDocPane::bindToggleRow (DocToggleSwitch& row, const juce::String& key)
{
    core::Setting setting {};
    if (! findRowSetting (key, setting) || settings == nullptr)
        return;

    const bool on = settings->flag (setting);
    if (on != row.isOn)
        row.setOn (on, false);

    // What the row shows now is what the poll has seen: a change made before its next tick,
    // even one back to an older value, is then still told apart.
    syncCaches.of (setting) = on ? 1 : 0;

    row.onToggle = [p = settings, setting] (bool state) { p->setFlag (setting, state); };
}

void QuorNoteDocPane::bindSliderRow (DocSliderControl& row, const juce::String& key)
{
    core::Setting setting {};
    if (! findRowSetting (key, setting) || settings == nullptr)
        return;

    const int value = settings->whole (setting);
    row.setValue (value, false);
    syncCaches.of (setting) = value;
    row.onChange = [p = settings, setting] (int newValue) { p->setWhole (setting, newValue); };
    row.onReset = [p = settings, setting] { p->setWhole (setting, (int) core::specOf (setting).fallback); };
}

void QuorNoteDocPane::bindChoiceRow (DocChoiceControl& row, const juce::String& key)
{
    if (settings == nullptr)
        return;

    if (const auto* binding = findChoiceBinding (key))
    {
        const int index = binding->read (*settings);
        row.setSelectedIndex (index, false);
        if (binding->cache != nullptr)
            syncCaches.*(binding->cache) = index;
        row.onChange = [p = settings, write = binding->write] (int picked) { write (*p, picked); };
        return;
    }

    core::Setting setting {};
    if (! findRowSetting (key, setting))
        return;

    const int index = settings->whole (setting);
    row.setSelectedIndex (index, false);
    syncCaches.of (setting) = index;
    row.onChange = [p = settings, setting] (int picked) { p->setWhole (setting, picked); };
}

//============================================================================== Keeping rows in step
void QuorNoteDocPane::syncToggleRow (bool value, int& cache, const juce::String& key)
{
    if ((value ? 1 : 0) == cache)
        return;

    cache = value ? 1 : 0;
    if (auto* row = findRow (toggleRows, key); row != nullptr && row->isOn != value)
        row->setOn (value, false);
}

void QuorNoteDocPane::syncWholeRow (int value, int& cache, const juce::String& key)
{
    if (value == cache)
        return;

    cache = value;
    if (auto* row = findRow (sliderRows, key))
        row->setValue (value, false);
    if (auto* row = findRow (choiceRows, key))
        row->setSelectedIndex (value, false);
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

    for (const auto setting : core::allSettings())
    {
        const auto& spec = core::specOf (setting);
        const auto key = pageKey (spec);
        if (key.isEmpty() || findChoiceBinding (key) != nullptr)
            continue;

        if (spec.type == core::SettingType::flag)
            pane.syncToggleRow (settings->flag (setting), caches.of (setting), key);
        else if (spec.type == core::SettingType::whole)
            pane.syncWholeRow (settings->whole (setting), caches.of (setting), key);
    }

    for (const auto& binding : choiceBindings)
        if (binding.cache != nullptr)
            pane.syncChoiceRow (binding.read (*settings), caches.*(binding.cache), binding.key);

    const float scale = settings->real (core::Setting::docFontScale);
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

    core::Setting setting {};
    for (auto& [key, row] : toggleRows)
        if (findRowSetting (key, setting) && refreshedOnTab (setting))
            if (const bool on = settings->flag (setting); on != row->isOn)
                row->setOn (on, false);

    for (auto& [key, row] : choiceRows)
    {
        if (const auto* binding = findChoiceBinding (key))
            row->setSelectedIndex (binding->read (*settings), false);
        else if (findRowSetting (key, setting))
            row->setSelectedIndex (settings->whole (setting), false);
    }

    for (auto& [key, row] : sliderRows)
        if (findRowSetting (key, setting))
            row->setValue (settings->whole (setting), false);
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
