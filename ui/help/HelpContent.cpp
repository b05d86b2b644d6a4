#include "HelpContent.h"

namespace quornote
{
// The help is still being written: until its topics and pages arrive the reader shows its empty
// states, and the settings page links into help pages that do not answer yet.
std::vector<DocSection> writeHelpTopics (const DocWording&)
{
    return {};
}

std::vector<DocPage> writeHelpPages (const DocWording&)
{
    return {};
}
} // namespace quornote
