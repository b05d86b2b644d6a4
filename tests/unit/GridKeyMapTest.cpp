// The grid's key table read as data: a binding below one that takes the same key first, with no
// condition to let it pass, could never act.
#include "GridInternals.h"
#include "ui/pattern/GridKeyMap.h"

#include <gtest/gtest.h>

namespace grid_key_map_test
{
TEST (GridKeyMap, NoBindingIsHiddenBehindOneAboveIt)
{
    const auto& bindings = PatternEditorInternals::keyBindings();
    ASSERT_FALSE (bindings.empty());

    for (size_t later = 0; later < bindings.size(); ++later)
    {
        const auto& binding = bindings[later];
        if (binding.keyCode == 0 && binding.character == 0)
            continue;   // the lookups by typed character take every key

        for (int held = 0; held < 8; ++held)
        {
            const juce::ModifierKeys modifiers ((held & 1 ? juce::ModifierKeys::shiftModifier : 0)
                                                | (held & 2 ? juce::ModifierKeys::ctrlModifier : 0)
                                                | (held & 4 ? juce::ModifierKeys::altModifier : 0));
            const juce::KeyPress key (binding.keyCode != 0 ? binding.keyCode : (int) binding.character, modifiers, binding.character);
            if (! binding.matches (key))
                continue;

            for (size_t earlier = 0; earlier < later; ++earlier)
                EXPECT_FALSE (bindings[earlier].applies == nullptr && bindings[earlier].matches (key))
                    << "binding " << later << " with modifiers " << held << " is taken by binding " << earlier;
        }
    }
}
} // namespace grid_key_map_test
