// The settings page's content: its five sections and the settings entries, each a page of
// explaining blocks that ends with the control the page binds to a setting. Static, built once.
#pragma once

#include "DocModel.h"

namespace quornote
{
/** General, Samples, Tracker Grid, MIDI, About. */
std::vector<DocSection> buildSettingsSections();

/** The entries in catalogue order, written for a deliverable. */
std::vector<DocPage> buildSettingsCatalogue (const DocWording& wording);

/** The sections of the running program, built on the first call (from any thread). */
const std::vector<DocSection>& settingsSections();

/** The entries of the running program, built on the first call (from any thread). */
const std::vector<DocPage>& settingsCatalogue();

/** The five reading sizes of the "general.text_size" choice, smallest first. */
constexpr float readingTextScales[] = { 0.7f, 0.85f, 1.0f, 1.3f, 1.6f };
} // namespace quornote
