// The dialog sheets of the gallery: the export dialog (editing, rendering, finished) and the
// audio settings card over an editor-sized backdrop, in one theme.
#pragma once

#include "HelpGallery.h"

std::vector<GalleryPicture> makeDialogPictures (int themeIndex, const quornote::FontSet& fonts);
