// The texts of the help reader: the help topics and every help page, release notes included, in
// both wordings. Read only through the lists of DocModel.h, which build them once.
#pragma once

#include "DocModel.h"

namespace quornote
{
/** The help topics in display order. */
std::vector<DocSection> writeHelpTopics (const DocWording& wording);

/** Every help page, release notes first, before the standalone program's pruning. */
std::vector<DocPage> writeHelpPages (const DocWording& wording);
} // namespace quornote
