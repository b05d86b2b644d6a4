/*
 * Turns shifted symbols back into their base keys with one stateless switch, so '@' gives '2'.
 */
#include "platform/desktop/ShiftedKeys.h"

namespace platform
{
unsigned int unshiftedNoteKey (unsigned int character) noexcept
{
    switch (character)
    {
        case '@': return '2';
        case '#': return '3';
        case '%': return '5';
        case '^': return '6';
        case '&': return '7';
        case '(': return '9';
        case ')': return '0';
        case '<': return ',';
        // Shifted 1, 4 and 8 ('!', '$', '*') have no case and come back unchanged.
        default:  return character;
    }
}
} // namespace platform
