// Modules imported from their files hand back the memory of each sample's data once it is decoded:
// the songs must be bit for bit those imported from the same bytes held in memory, also where
// offsets make the import read data again that has already gone (shared sample data, a header or
// a pattern inside sample data), and a file that cannot be read again is refused.
#include "formats/FileGate.h"
#include "formats/ModuleFileBytes.h"
#include "formats/ModuleFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace module_file_import_test
{
namespace
{

ModuleFormat formatOfName (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".it" ? ModuleFormat::it : extension == ".s3m" ? ModuleFormat::s3m
         : extension == ".xm" ? ModuleFormat::xm : ModuleFormat::mod;
}

void expectSameSong (const ModuleImportResult& fromFile, const ModuleImportResult& fromMemory, const std::string& label)
{
    const auto& a = fromFile.song;
    const auto& b = fromMemory.song;
    EXPECT_EQ (a.name, b.name) << label;
    EXPECT_EQ (a.bpm, b.bpm) << label;
    EXPECT_EQ (a.ticksPerRow, b.ticksPerRow) << label;
    EXPECT_EQ (a.moduleGain, b.moduleGain) << label;
    EXPECT_EQ (a.sequence, b.sequence) << label;
    EXPECT_TRUE (a.tracks == b.tracks) << label;
    EXPECT_TRUE (a.patterns == b.patterns) << label;
    EXPECT_EQ (fromFile.messages, fromMemory.messages) << label;
    EXPECT_EQ (fromFile.notes.size(), fromMemory.notes.size()) << label;

    ASSERT_EQ (a.instruments.size(), b.instruments.size()) << label;
    for (size_t i = 0; i < a.instruments.size(); ++i)
    {
        EXPECT_TRUE (a.instruments[i] == b.instruments[i]) << label << " instrument " << i;
        ASSERT_EQ (a.instruments[i].samples.size(), b.instruments[i].samples.size()) << label;
        for (size_t s = 0; s < a.instruments[i].samples.size(); ++s)
        {
            const auto& x = a.instruments[i].samples[s].frames;
            const auto& y = b.instruments[i].samples[s].frames;
            ASSERT_EQ (x.size(), y.size()) << label << " instrument " << i;
            // An empty sample has no buffer at all, which memcmp may not be given.
            EXPECT_TRUE (x.empty() || std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0) << label << " instrument " << i;
        }
    }
}

/** Imports the bytes once from a file and once from memory and compares the two songs. */
void expectFileImportAsFromMemory (const juce::MemoryBlock& bytes, ModuleFormat format, const std::string& label)
{
    juce::TemporaryFile temp (".module");
    ASSERT_TRUE (temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String whyFile, whyMemory;
    const auto fromFile = importModuleFile (temp.getFile(), format, &whyFile);
    const auto fromMemory = importModuleData (bytes.getData(), bytes.getSize(), format, &whyMemory);
    ASSERT_TRUE (fromMemory.has_value()) << label << ": " << whyMemory;
    ASSERT_TRUE (fromFile.has_value()) << label << ": " << whyFile;
    expectSameSong (*fromFile, *fromMemory, label);
}

std::uint32_t u32At (const juce::MemoryBlock& b, size_t at)
{
    const auto* p = static_cast<const std::uint8_t*> (b.getData()) + at;
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
}

void put32 (juce::MemoryBlock& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (char) ((v >> (8 * i)) & 0xff);
}

/** The IT sample headers as the table lists them, with the largest sample moved to the front so
    that its data is decoded (and handed back) first. */
std::vector<size_t> itSampleHeadersLargestFirst (juce::MemoryBlock& b)
{
    const auto word = [&b] (size_t at) { return (size_t) (std::uint8_t) b[at] | ((size_t) (std::uint8_t) b[at + 1] << 8); };
    const size_t table = 192 + word (32) + 4 * word (34);
    const size_t count = word (36);

    size_t largest = 0;
    for (size_t s = 1; s < count; ++s)
        if (u32At (b, u32At (b, table + 4 * s) + 48) > u32At (b, u32At (b, table + 4 * largest) + 48))
            largest = s;

    const auto first = u32At (b, table), biggest = u32At (b, table + 4 * largest);
    put32 (b, table, biggest);
    put32 (b, table + 4 * largest, first);

    std::vector<size_t> headers;
    for (size_t s = 0; s < count; ++s)
        headers.push_back (u32At (b, table + 4 * s));
    return headers;
}

} // namespace

TEST (ModuleFileImport, RealModulesImportFromTheirFilesAsFromMemory)
{
    const juce::File folder (QUOR_TEST_DATA_DIR "/modules");
    int checked = 0;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.mod;*.s3m;*.it;*.xm"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        expectFileImportAsFromMemory (bytes, formatOfName (file), file.getFileName().toStdString());
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no modules in the test data";
}

TEST (ModuleFileImport, DataReadAgainAfterItWasDecodedIsTheFilesOwn)
{
    // Each case points later reads into sample data decoded (and handed back) before them.
    struct Case { const char* name; std::function<void (juce::MemoryBlock&)> change; };
    const Case itCases[] = {
        { "every sample plays the largest one's compressed data", [] (juce::MemoryBlock& b)
          {
              const auto headers = itSampleHeadersLargestFirst (b);
              for (size_t s = 1; s < headers.size(); ++s)
                  std::memcpy ((char*) b.getData() + headers[s] + 18, (const char*) b.getData() + headers[0] + 18, 80 - 18);
          } },
        { "a sample header lies in the data of the sample before it", [] (juce::MemoryBlock& b)
          {
              const auto headers = itSampleHeadersLargestFirst (b);
              const auto inData = u32At (b, headers[0] + 72) + 16384;
              std::memcpy ((char*) b.getData() + inData, (const char*) b.getData() + headers[1], 80);
              const auto word = [&b] (size_t at) { return (size_t) (std::uint8_t) b[at] | ((size_t) (std::uint8_t) b[at + 1] << 8); };
              put32 (b, 192 + word (32) + 4 * word (34) + 4, (std::uint32_t) inData);
          } },
        { "the first pattern lies in sample data", [] (juce::MemoryBlock& b)
          {
              const auto headers = itSampleHeadersLargestFirst (b);
              const auto word = [&b] (size_t at) { return (size_t) (std::uint8_t) b[at] | ((size_t) (std::uint8_t) b[at + 1] << 8); };
              put32 (b, 192 + word (32) + 4 * word (34) + 4 * word (36), u32At (b, headers[0] + 72) + 16384);
          } },
    };

    int checked = 0;
    for (const char* module : { "gd-cancn.it", "sorcerer.it" })
    {
        const juce::File file (QUOR_TEST_DATA_DIR "/modules/" + juce::String (module));
        juce::MemoryBlock original;
        if (! file.loadFileAsData (original))
            continue;
        for (const auto& c : itCases)
        {
            auto bytes = original;
            c.change (bytes);
            expectFileImportAsFromMemory (bytes, ModuleFormat::it, std::string (module) + ": " + c.name);
        }
        ++checked;
    }

    // An S3M module with one large body after its own data that every sampled instrument plays;
    // in the second case the last instrument's header also lies inside that body.
    const juce::File s3m (QUOR_TEST_DATA_DIR "/modules/autonom.s3m");
    juce::MemoryBlock original;
    if (s3m.loadFileAsData (original))
    {
        for (bool headerInData : { false, true })
        {
            auto bytes = original;
            const auto word = [&bytes] (size_t at) { return (size_t) (std::uint8_t) bytes[at] | ((size_t) (std::uint8_t) bytes[at + 1] << 8); };
            const size_t body = (bytes.getSize() + 15) / 16 * 16, bodyBytes = 65536;
            bytes.setSize (body + bodyBytes, true);
            for (size_t i = 0; i < bodyBytes; ++i)
                bytes[body + i] = (char) ((i * 7 + i / 300) & 0xff);

            const size_t table = 96 + word (32);
            size_t lastSampled = 0;
            for (size_t g = 0; g < word (34); ++g)
            {
                const size_t at = 16 * word (table + 2 * g);
                if (at == 0 || bytes[at] != 1)
                    continue;
                bytes[at + 13] = 0;
                bytes[at + 14] = (char) ((body / 16) & 0xff);
                bytes[at + 15] = (char) ((body / 16) >> 8);
                put32 (bytes, at + 16, (std::uint32_t) bodyBytes);
                bytes[at + 31] = (char) (bytes[at + 31] & ~4);
                lastSampled = g;
            }
            if (headerInData)
            {
                const size_t inData = body + bodyBytes / 2;
                std::memcpy ((char*) bytes.getData() + inData, (const char*) bytes.getData() + 16 * word (table + 2 * lastSampled), 80);
                bytes[table + 2 * lastSampled] = (char) ((inData / 16) & 0xff);
                bytes[table + 2 * lastSampled + 1] = (char) ((inData / 16) >> 8);
            }
            expectFileImportAsFromMemory (bytes, ModuleFormat::s3m, headerInData ? "autonom.s3m: header in shared data"
                                                                                   : "autonom.s3m: shared data");
        }
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no modules in the test data";
}

TEST (ModuleFileImport, BytesThatCannotBeReadAgainAreReported)
{
    juce::TemporaryFile temp (".module");
    juce::MemoryBlock content (1 << 18);
    for (size_t i = 0; i < content.getSize(); ++i)
        content[i] = (char) (i * 13 + (i >> 9));
    ASSERT_TRUE (temp.getFile().replaceWithData (content.getData(), content.getSize()));

    ModuleFileBytes bytes;
    juce::String why;
    ASSERT_TRUE (bytes.load (formats::openFileToRead (temp.getFile(), "a module", 1 << 20, why))) << why;
    const auto reader = bytes.reader();

    // Handed back and read again: the file's own bytes, all of them.
    reader.release (1000, 100000);
    reader.restore (0, content.getSize());
    EXPECT_EQ (0, std::memcmp (reader.data, content.getData(), content.getSize()));
    EXPECT_FALSE (reader.hasLostBytes());

    // The file shrank meanwhile: what lay beyond its new end cannot come back.
    reader.release (0, content.getSize());
    {
        juce::FileOutputStream shrink (temp.getFile());
        ASSERT_TRUE (shrink.openedOk() && shrink.setPosition (4096) && shrink.truncate().wasOk());
    }
    reader.restore (0, content.getSize());
    EXPECT_TRUE (reader.hasLostBytes());

    // Larger than its bound, the file is refused before any of it is read.
    EXPECT_EQ (formats::openFileToRead (temp.getFile(), "a module", 100, why), nullptr);
    EXPECT_EQ (why, temp.getFile().getFullPathName() + " is too large to be a module (100 bytes at most).");
}
} // namespace module_file_import_test
