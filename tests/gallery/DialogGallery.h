// The dialog pictures of the gallery: the export dialog (editing, FLAC, rendering, finished,
// failed) and the audio settings card over the editor with a small real song, in one theme.
#pragma once

#include "HelpGallery.h"

std::vector<GalleryPicture> makeDialogPictures (int themeIndex, const quornote::FontSet& fonts);
