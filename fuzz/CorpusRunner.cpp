// A plain main for a fuzz target, built with the ordinary compiler: hands the target every file
// named on the command line (a folder stands for its files, "folder/*.mod" for those that match;
// a leading "?" marks a name that may find nothing, as fetched test data may be absent), and a few
// inputs cut from each, so that CTest notices a target that stops building or a seed that starts
// to crash. Not shipped.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
juce::Array<juce::File> filesNamedBy (const juce::String& argument)
{
    juce::Array<juce::File> files;
    const auto lastSlash = argument.lastIndexOfChar ('/');
    const auto leaf = argument.substring (lastSlash + 1);
    if (leaf.containsAnyOf ("*?"))
    {
        const juce::File folder (argument.substring (0, juce::jmax (0, lastSlash)));
        if (folder.isDirectory())
            files = folder.findChildFiles (juce::File::findFiles, false, leaf);
    }
    else if (const juce::File file (argument); file.isDirectory())
        files = file.findChildFiles (juce::File::findFiles, true);
    else if (file.existsAsFile())
        files.add (file);
    files.sort();
    return files;
}

void run (const std::vector<std::uint8_t>& bytes)
{
    LLVMFuzzerTestOneInput (bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

/** The whole file, and what a damaged copy of it would hold: its start, its first half, and the
    whole with a byte of its middle and of its header turned over. */
void runWithCuts (const std::vector<std::uint8_t>& bytes)
{
    run (bytes);
    for (auto length : { std::min<std::size_t> (bytes.size(), 64), bytes.size() / 2 })
        run ({ bytes.begin(), bytes.begin() + (std::ptrdiff_t) length });
    for (auto at : { bytes.size() / 2, std::min<std::size_t> (bytes.size(), 21) })
    {
        if (at >= bytes.size())
            continue;
        auto flipped = bytes;
        flipped[at] ^= 0xff;
        run (flipped);
    }
}
} // namespace

int main (int argc, char** argv)
{
    run ({});
    int inputs = 0;
    for (int i = 1; i < argc; ++i)
    {
        auto argument = juce::String::fromUTF8 (argv[i]);
        const bool optional = argument.startsWithChar ('?');
        const auto files = filesNamedBy (optional ? argument.substring (1) : argument);
        if (files.isEmpty() && ! optional)
        {
            std::fprintf (stderr, "no input at %s\n", argv[i]);
            return 1;
        }
        for (const auto& file : files)
        {
            juce::MemoryBlock block;
            if (! file.loadFileAsData (block))
            {
                std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
                return 1;
            }
            const auto* data = static_cast<const std::uint8_t*> (block.getData());
            runWithCuts ({ data, data + block.getSize() });
            ++inputs;
        }
    }
    std::printf ("%d inputs and their cuts ran\n", inputs);
    return 0;
}
