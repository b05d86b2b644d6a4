// The unshifted key behind a character typed with Shift on a US layout ("@" is Shift+2), so the
// pattern editor can join Shift+digit note keys into chords. Pure; used by the key map.
#pragma once

namespace platform
{
/** The base character of a Shift-typed note-key symbol; any other character comes back as it is. */
unsigned int unshiftedNoteKey (unsigned int character) noexcept;
} // namespace platform
