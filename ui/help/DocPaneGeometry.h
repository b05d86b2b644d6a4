// The document pane's fixed geometry, shared by its files: the search band on top, the contents
// column on the left, the content area with its cards to the right.
#pragma once

#include <juce_core/juce_core.h>

namespace quornote::docpane
{
constexpr int bandHeight = 38;
constexpr int contentTop = 39;
constexpr int contentsWidth = 224;
constexpr int contentLeft = 225;
constexpr int cardLeft = 249;
constexpr int cardInset = 273;       // the cards' width is the pane's width less this
} // namespace quornote::docpane
