// Ready-made patterns and effects that the cell menu's Presets and Quick FX items write.
#include "ui/pattern/PatternPresets.h"

#include "edits/PatternCommands.h"
#include "edits/EditDoor.h"
#include "engine/EffectCodes.h"
#include "ui/pattern/PatternDialogs.h"
#include "ui/pattern/PatternEditor.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Builds small blocks of cells for ready-made beats, fades, slides, chords and single effects, and
// writes them into a pattern. insertPreset records the clicked cell in a context and picks a
// builder by menu id; it applies the patch at once, or first asks for a value that reaches the
// builder later. The builders only compute, and answer a request that does not fit with a patch
// whose valid flag is false. applyPresetPatch ignores such patches, finds the pattern again by id
// and clips the block to the rows and columns it has by then.
bool columnFits (const PresetContext& c) noexcept { return c.column >= 0 && c.column < c.columnCount; }

/** Notes carry the current instrument, or instrument 1 when none is chosen. */
std::uint8_t noteInstrument (const PresetContext& c) noexcept
{
    const int instrument = juce::jlimit (0, 255, (int) c.instrument);
    return (std::uint8_t) (instrument == 0 ? 1 : instrument);
}

PresetPatch startPatch (const PresetContext& c, int originRow, int rows)
{
    PresetPatch patch;
    patch.originRow = originRow;
    patch.originColumn = c.column;
    patch.valid = true;
    // Patches are written as whole cells, so a row the builder leaves alone still replaces what
    // the pattern held there with an empty cell.
    patch.cells = makeEmptyCellRows (rows);
    return patch;
}

void putNote (core::NoteColumn& cell, const PresetContext& c, int note)
{
    // Only the note and instrument change, so an effect already placed in the cell survives. The
    // fade and chord builders rely on this.
    cell.note = (std::uint8_t) note;
    cell.instrument = noteInstrument (c);
}

/** One cell on the clicked row holding one effect, when the row is played. */
PresetPatch singleEffect (const PresetContext& c, std::uint8_t code, int parameter)
{
    if (! columnFits (c) || c.row < 0 || c.row >= c.rowLimit)
        return {};
    auto patch = startPatch (c, c.row, 1);
    patch.cells[0][0].effect = code;
    // The cast keeps the low eight bits, so callers must pass 0 to 255; the volume, pan and tempo
    // builders limit or check their value first.
    patch.cells[0][0].param = (std::uint8_t) parameter;
    return patch;
}

PresetPatch hitsAtOffsets (const PresetContext& c, int first, int step)
{
    const int rows = c.rowLimit - c.row;
    // A step of zero or less must be refused here, as the loop below would never reach its end.
    if (! columnFits (c) || c.row < 0 || rows <= 0 || step <= 0)
        return {};
    auto patch = startPatch (c, c.row, rows);
    // With 16 rows left, first 0 and step 4 hit offsets 0, 4, 8 and 12; first 4 and step 8 hit 4
    // and 12. If fewer rows remain than first, the patch is still valid and just empties them.
    for (int offset = first; offset < rows; offset += step)
        putNote (patch.cells[(size_t) offset][0], c, presetNote);
    return patch;
}
} // namespace

//==============================================================================
std::vector<std::vector<core::NoteColumn>> makeEmptyCellRows (int count)
{
    return std::vector<std::vector<core::NoteColumn>> ((size_t) juce::jmax (0, count), std::vector<core::NoteColumn> (1));
}

PresetPatch makeBeatPreset (const PresetContext& c, int step) { return hitsAtOffsets (c, 0, step); }
PresetPatch makeBackbeatPreset (const PresetContext& c)       { return hitsAtOffsets (c, 4, 8); }

PresetPatch makeFadePreset (const PresetContext& c, int lines, bool fadeIn)
{
    if (lines < 1 || c.row < 0 || ! columnFits (c))
        return {};
    // The block covers the starting row plus the requested lines, so 16 lines need 17 rows unless
    // the play length ends sooner. The 64-bit sum keeps lines + 1 from overflowing.
    const int rows = (int) juce::jmin ((std::int64_t) c.rowLimit - c.row, (std::int64_t) lines + 1);
    if (rows < 2)
        return {};

    // The amount must fit one hex digit, hence the limit of 15. For 16 lines it is 127 / 16 = 7,
    // giving parameter 0x70 for a fade in and 0x07 for a fade out. Two lines would give 63 and are
    // held to 15; more than 127 lines would give 0 and are raised to 1.
    const int step = juce::jlimit (1, 15, 127 / juce::jmax (lines, 1));
    const auto parameter = (std::uint8_t) (fadeIn ? step * 16 : step);
    auto patch = startPatch (c, c.row, rows);
    for (auto& row : patch.cells)
    {
        row[0].effect = engine::EffectCode::volumeSlide;
        row[0].param = parameter;
    }
    putNote (patch.cells[0][0], c, presetNote);
    // The first row sets the volume the slide starts from: 0 when rising, 127 when falling. It
    // also keeps the slide effect given to it in the loop.
    patch.cells[0][0].volume = fadeIn ? 0 : 127;
    return patch;
}

PresetPatch makePitchSlidePreset (const PresetContext& c, int fromNote, int toNote, int lines)
{
    if (lines < 2 || fromNote == toNote || c.row < 0 || ! columnFits (c))
        return {};
    const int rows = (int) juce::jmin ((std::int64_t) c.rowLimit - c.row, (std::int64_t) lines + 1);
    if (rows < 2)
        return {};

    // The speed follows the requested length even when the pattern's end cuts the slide short.
    const int speed = juce::jlimit (1, 255, std::abs (toNote - fromNote) * 16 / juce::jmax (lines - 1, 1));
    // Notes 60 and 67 over 16 lines give a speed of 7 * 16 / 15 = 7, with the fraction dropped.
    auto patch = startPatch (c, c.row, rows);
    putNote (patch.cells[0][0], c, fromNote);
    // There are at least two rows here, so the target cell is never the starting cell. The rows
    // between them stay empty.
    auto& last = patch.cells[(size_t) rows - 1][0];
    last.note = (std::uint8_t) toNote;
    // The target cell is filled by hand because putNote would store the current instrument, or 1,
    // and never 0.
    last.instrument = 0;
    last.effect = engine::EffectCode::tonePorta;
    last.param = (std::uint8_t) speed;
    return patch;
}

PresetPatch makeSetVolumePreset (const PresetContext& c, int value) { return singleEffect (c, engine::EffectCode::setVolume, juce::jlimit (0, 127, value)); }
PresetPatch makeSetPanPreset (const PresetContext& c, int value)    { return singleEffect (c, engine::EffectCode::setPanning, juce::jlimit (0, 255, value)); }

PresetPatch makeSetTempoPreset (const PresetContext& c, int value)
{
    // A tempo out of range yields no patch, unlike volume and pan, which are clamped to their
    // nearest limit.
    if (value < 20 || value > 255)
        return {};
    return singleEffect (c, engine::EffectCode::setTempo, value);
}

PresetPatch makeChordPreset (const PresetContext& c, int arpeggio)
{
    auto patch = singleEffect (c, engine::EffectCode::arpeggio, arpeggio);
    // A refused patch has no cells, so indexing it without this test would read past an empty
    // vector.
    if (patch.valid)
        putNote (patch.cells[0][0], c, presetNote);
    return patch;
}

PresetPatch makeLoopPreset (const PresetContext& c)
{
    if (c.rowLimit <= 0 || ! columnFits (c))
        return {};
    // The origin comes from the play length, not the clicked row: a limit of 64 puts the effect on
    // row 63. That is why the clicked row is not checked here.
    auto patch = startPatch (c, c.rowLimit - 1, 1);
    patch.cells[0][0].effect = engine::EffectCode::jumpToSlot;
    return patch;
}

PresetPatch makeEndEarlyPreset (const PresetContext& c) { return singleEffect (c, engine::EffectCode::patternBreak, 0); }

//==============================================================================
void PatternEditor::insertPreset (core::PatternId aimed, int id, int row, int column)
{
    const auto* pattern = findPatternById (aimed);
    if (pattern == nullptr)
        return;

    PresetContext context;
    context.row = row;
    context.column = column;
    // Presets are laid out up to the play length, while applyPresetPatch clips to the pattern's
    // number of rows.
    context.rowLimit = pattern->getPlayLength();
    context.columnCount = song.getTotalNoteColumns();
    context.instrument = juce::jlimit (0, 255, getCurrentInstrument());

    int track = 0, lane = 0;
    columnToTrackLane (column, track, lane);

    // A value that arrives later still starts from the cell, and goes into the pattern, the menu
    // was opened on.
    const auto applyLater = [this, aimed, context] (auto build)
    {
        // The context is captured by value because this function will have returned when a value
        // arrives. The open-ended value list lets the same wrapper serve a single number and the
        // pitch slide's two notes and length.
        return aimedAt (aimed, [context, build] (PatternEditor& grid, core::PatternId target, auto... values)
        {
            grid.applyPresetPatch (target, build (context, values...));
        });
    };
    // The cell value picker gets the first chance; only if it declines is the popup built, with
    // the same callback. Capturing by reference is fine here, since askValue itself is only called
    // before insertPreset returns.
    const auto askValue = [&] (PickerKind kind, const char* title, const char* subtitle, int initial, int minimum, int maximum,
                               std::function<void (int)> onValue, std::function<std::unique_ptr<juce::Component> (std::function<void (int)>)> popup)
    {
        if (! requestCellValuePicker (kind, title, subtitle, initial, minimum, maximum, initial, row, track, onValue))
            showPopupAtCell (popup (onValue), row, track);
    };

    using namespace patternpopups;
    switch (id)
    {
        case 100: case 101: case 102:
            // The ids map to a hit every 4, 2 or 3 rows.
            applyPresetPatch (aimed, makeBeatPreset (context, id == 100 ? 4 : id == 101 ? 2 : 3));
            break;
        case 103: applyPresetPatch (aimed, makeBackbeatPreset (context)); break;
        case 110: applyPresetPatch (aimed, makeChordPreset (context, 0x37)); break;
        case 111: applyPresetPatch (aimed, makeChordPreset (context, 0x47)); break;
        case 130: applyPresetPatch (aimed, makeLoopPreset (context)); break;
        case 131: applyPresetPatch (aimed, makeEndEarlyPreset (context)); break;

        case 115:
            // The pitch slide needs three values and askValue carries only one, so this case opens
            // its popup directly. It starts at notes 60 and 67 over 16 lines.
            showPopupAtCell (std::make_unique<PitchSlidePopup> (presetNote, presetNote + 7, 16,
                                 applyLater ([] (const PresetContext& c, std::uint8_t from, std::uint8_t to, int lines)
                                             { return makePitchSlidePreset (c, from, to, lines); })),
                             row, track);
            break;

        case 120: case 121:
        {
            const bool fadeIn = id == 120;
            std::function<void (int)> onValue = applyLater ([fadeIn] (const PresetContext& c, int lines)
                                                            { return makeFadePreset (c, lines, fadeIn); });
            askValue (PickerKind::plain, fadeIn ? "Fade In" : "Fade Out",
                      fadeIn ? "Length in lines the volume ramps up over." : "Length in lines the volume ramps down over.",
                      16, 2, 64, onValue,
                      [fadeIn] (std::function<void (int)> f) -> std::unique_ptr<juce::Component> { return std::make_unique<FadePopup> (fadeIn, 16, f); });
            break;
        }
        case 122:
            // Start value and limits are given twice, to the picker and to the popup, and must be
            // kept equal. The same holds for the pan and fade cases.
            askValue (PickerKind::volume, "Set Volume (Cxx effect)", "Cxx volume effect (Fx column): 0 = silent, 127 = full.", 64, 0, 127,
                      applyLater ([] (const PresetContext& c, int v) { return makeSetVolumePreset (c, v); }),
                      [] (std::function<void (int)> f) -> std::unique_ptr<juce::Component>
                      { return std::make_unique<GenericSliderPopup> ("Set Volume (Cxx effect)", "Volume (0-127):", 0.0, 127.0, 1.0, 64.0, f); });
            break;
        case 162:
            askValue (PickerKind::plainByte, "Set Pan (8xx)", "Pan: 00 = left, 80 = center, FF = right.", 128, 0, 255,
                      applyLater ([] (const PresetContext& c, int v) { return makeSetPanPreset (c, v); }),
                      [] (std::function<void (int)> f) -> std::unique_ptr<juce::Component>
                      { return std::make_unique<GenericSliderPopup> ("Set Pan (8xx)", "Pan (00=L, 80=C, FF=R):", 0.0, 255.0, 1.0, 128.0, f); });
            break;
        case 140:
        {
            const int tempo = (int) std::nearbyint (song.bpm);   // halves go to the even neighbour
            // The limits 20 and 255 match those in makeSetTempoPreset and SetBpmPopup; a wider
            // range here would offer tempos that insert nothing.
            askValue (PickerKind::plain, "Set Tempo (Fxx)", "Beats per minute.", tempo, 20, 255,
                      applyLater ([] (const PresetContext& c, int v) { return makeSetTempoPreset (c, v); }),
                      [tempo] (std::function<void (int)> f) -> std::unique_ptr<juce::Component> { return std::make_unique<SetBpmPopup> (tempo, f); });
            break;
        }
        default:
            break;
    }
}

void PatternEditor::applyPresetPatch (core::PatternId aimed, const PresetPatch& patch)
{
    const auto* pattern = findPatternById (aimed);
    // The emptiness tests must come before the block is computed, because its width is taken from
    // the first row of cells.
    if (pattern == nullptr || ! patch.valid || patch.cells.empty() || patch.cells.front().empty())
        return;

    // The pattern may have shrunk or lost columns while a value was being chosen: write what still fits.
    Block block;
    block.firstRow = juce::jmax (0, (int) patch.originRow);
    // Last rows and columns are inclusive. A 17-row patch from row 60 would end at 76, and in a
    // 64-row pattern it is cut to 63.
    block.lastRow = (int) juce::jmin ((std::int64_t) patch.originRow + (std::int64_t) patch.cells.size() - 1,
                                      (std::int64_t) pattern->getNumRows() - 1);
    block.firstColumn = juce::jmax (0, (int) patch.originColumn);
    // The column must exist in both the song and this pattern, so the smaller count sets the
    // limit.
    block.lastColumn = (int) juce::jmin ((std::int64_t) patch.originColumn + (std::int64_t) patch.cells.front().size() - 1,
                                         (std::int64_t) juce::jmin (song.getTotalNoteColumns(), pattern->getNumColumns()) - 1);
    // If the origin now lies past the end, the last row comes before the first: origin 40 in a
    // 32-row pattern gives 40 to 31, and nothing is written.
    if (block.isEmpty())
        return;

    std::vector<core::PatternRow> cells;
    for (int r = block.firstRow; r <= block.lastRow; ++r)
    {
        // The offset is taken from the patch's origin, not from the clipped block, so each row
        // keeps its own content when the top has been cut off.
        const auto& source = patch.cells[(size_t) (r - patch.originRow)];
        core::PatternRow row;
        for (int c = block.firstColumn; c <= block.lastColumn; ++c)
        {
            const auto index = (size_t) (c - patch.originColumn);
            // A patch row shorter than the first one is filled up with empty cells, which keeps
            // the rows equally wide.
            row.push_back (index < source.size() ? source[index] : core::NoteColumn());
        }
        cells.push_back (std::move (row));
    }

    // At this point cells holds one row for each block row and one entry for each block column;
    // keep that match when changing the clipping.
    commitBlock (aimed, block, std::move (cells), "Insert preset");
    repaint();
}

void PatternEditor::showPopupAtCell (std::unique_ptr<juce::Component> popup, int row, int track)
{
    // The popup is owned by this function until it is moved on, so with an invalid track it is
    // destroyed without being shown.
    if (popup != nullptr && song.isValidTrack (track))
        launchCallOut (std::move (popup), getCellAnchorRect (row, track, true));
}
