// Which of the two programs this build runs as, and the name it shows the user. Defined beside
// the processor, which both programs instantiate.
#pragma once

#include <juce_core/juce_core.h>

/** True when running as QuorStation (the framework's standalone wrapper). */
bool isStandalone();

/** "QuorStation" in the standalone program, "QuorNote" in the plug-in. */
juce::String getProductName();
