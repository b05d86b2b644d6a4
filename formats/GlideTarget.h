// Whether a module cell's note is a tone portamento's target: shared by the importers that fill
// in the instruments the players take for granted.
#pragma once

#include "model/Song.h"
#include "engine/EffectCodes.h"

namespace moduleimport
{

/** Whether a cell's note is the target of a tone portamento (3xx or 5xy first, or, from an XM
    volume column, 3xx second) rather than a note that starts. The players take an instrument
    there as a re-strike of the running note, which a note alone is not, so no instrument is
    filled in. */
inline bool noteIsGlideTarget (const core::NoteColumn& cell) noexcept
{
    using namespace engine;
    return cell.effect == EffectCode::tonePorta || cell.effect == EffectCode::tonePortaVolSlide
        || cell.effect2 == EffectCode::tonePorta;
}

} // namespace moduleimport
