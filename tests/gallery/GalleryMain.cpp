// The gallery program: paints every registered picture in each colour theme into PNG files, for
// eyes to check. Not shipped.
//   quor_gallery [folder] [name filter]   (default folder "gallery"; the filter keeps only the
//   pictures whose file name contains it)
#include "GalleryRegistry.h"

#include "formats/XmImport.h"
#include "core/QuorNoteAudioProcessor.h"
#include "ui/look/ColourTheme.h"

#include <map>

namespace
{
// The map is created on the first call, so registrars in other source files can add to it during
// static initialisation in whatever order they run. Being a map, it also yields the makers sorted
// by name.
std::map<juce::String, GalleryPictureMaker>& registry()
{
    static std::map<juce::String, GalleryPictureMaker> makers;
    return makers;
}

bool writePng (juce::Component& component, const juce::File& file)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    // A FileOutputStream opened on an existing file writes after its old content, so a picture
    // from an earlier run has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

GalleryRegistrar::GalleryRegistrar (const char* name, GalleryPictureMaker maker)
{
    // A second registration under the same name replaces the first.
    registry()[name] = std::move (maker);
}

int main (int argc, char** argv)
{
    // Must exist before the first component is made and outlive the last one.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    const juce::String filter = argc > 2 ? argv[2] : "";
    folder.createDirectory();

    GalleryContext context;
    context.fonts = quornote::FontSet::createEmbedded();
    context.module = juce::File (QUOR_SOURCE_DIR).getChildFile ("testdata/modules/menu.xm");
    // When the import gives no result, the pictures are still painted, with the default song.
    if (auto imported = importXmFile (context.module))
        context.song = std::move (imported->song);
    else
        context.song = makeDefaultSong();

    bool ok = true;
    int written = 0;
    for (int theme = 0; theme < 4; ++theme)
    {
        context.themeIndex = theme;
        context.themeName = juce::String (quornote::getThemeName (theme)).toLowerCase();

        for (const auto& [name, maker] : registry())
            for (const auto& picture : maker (context))
            {
                const auto fileName = picture.name + "-" + context.themeName + ".png";
                // Tested after the maker has built its pictures, so a filter saves the painting
                // and writing but not the building. The match is case-sensitive and includes the
                // theme, so "dock-" picks the dock in every theme.
                if (filter.isNotEmpty() && ! fileName.contains (filter))
                    continue;
                // ok comes last in the chain so that an earlier failure does not stop later
                // pictures from being written. A missing component counts as a failure, and the
                // counter below includes failed pictures.
                ok = picture.component != nullptr && writePng (*picture.component, folder.getChildFile (fileName)) && ok;
                ++written;
            }
    }

    std::printf ("%s %d pictures into %s\n", ok ? "wrote" : "FAILED to write", written, folder.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
