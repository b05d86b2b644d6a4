// QuorStation's settings file taken apart so that the window need not wait for the session's song:
// the session found where the framework's reader finds it, its settings restored without the
// song's text, and the song decoded from where it lies, on files the framework's writer makes.
#include "core/QuorNoteAudioProcessor.h"
#include "core/SessionSplit.h"
#include "formats/SongFile.h"
#include "standalone/SettingsFile.h"

#include "AllocationCounter.h"
#include "CraftedChunks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace session_split_test
{
namespace
{
using crafted::songWithWork;
using crafted::utf16Of;
using testing_support::TempFolder;


/** What the framework's own reader finds under `key` in a settings file of this text. */
juce::String frameworkValue (const std::string& text, const juce::String& key)
{
    TempFolder temp;
    const auto file = temp.file ("QuorStation.settings");
    file.replaceWithData (text.data(), text.size());
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    options.doNotSave = true;
    return juce::PropertiesFile (file, options).getValue (key);
}

std::string_view valueIn (const std::string& file, const core::SessionElement& element)
{
    return std::string_view (file).substr (element.valueStart, element.valueEnd - element.valueStart);
}
} // namespace

TEST (SessionSplit, ASessionTakenApartRestoresItsSettingsAtOnceAndItsSongFromWhereItLies)
{
    QuorNoteAudioProcessor before;
    before.setTheme (2);
    before.setSong (songWithWork(), false);
    juce::MemoryBlock chunk;
    before.getStateInformation (chunk);
    const auto file = crafted::sessionFileOf (chunk, "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");

    // The session is where the framework's reader finds it; the rest holds every other value.
    const auto element = core::findSessionElement (file);
    ASSERT_TRUE (element.has_value());
    EXPECT_EQ (juce::String (std::string (valueIn (file, *element))), frameworkValue (file, "filterState"));
    const auto rest = file.substr (0, element->elementStart) + file.substr (element->elementEnd);
    EXPECT_EQ (frameworkValue (rest, "filterState"), "");
    EXPECT_EQ (frameworkValue (rest, "shouldMuteInput"), "1");
    EXPECT_EQ (frameworkValue (rest, "audioSetup"), frameworkValue (file, "audioSetup"));

    // Read where it lies, any stretch of it decodes as the framework's decoder decodes the whole.
    const auto value = core::SessionValue::of (valueIn (file, *element));
    ASSERT_TRUE (value.has_value());
    juce::MemoryBlock whole;
    ASSERT_TRUE (whole.fromBase64Encoding (frameworkValue (file, "filterState")));
    EXPECT_EQ (value->decodeAll(), whole);
    for (const std::size_t from : { 0u, 1u, 2u, 3u, 4u, 5u, 1001u, 70000u })
    {
        std::vector<std::uint8_t> stretch (777);
        value->decode (from, stretch.size(), stretch.data());
        EXPECT_EQ (std::memcmp (stretch.data(), static_cast<const char*> (whole.getData()) + from, stretch.size()), 0) << from;
    }

    // The settings come back at once, the song is awaited, then comes in from its text as the
    // whole session would have brought it: holding unsaved work.
    const auto text = value->findSongText (1 << 20);
    ASSERT_TRUE (text.has_value());
    const auto small = value->withoutSong (*text);
    EXPECT_LT (small.getSize(), 8192u);
    QuorNoteAudioProcessor after;
    after.restoreSessionAwaitingSong (small.getData(), (int) small.getSize());
    EXPECT_TRUE (after.getStateRestoreProblem().isEmpty()) << after.getStateRestoreProblem();
    EXPECT_EQ (after.getTheme(), 2);
    EXPECT_TRUE (after.isSessionSongAwaited());
    EXPECT_TRUE (after.isSessionSongAwaitedUntouched());
    EXPECT_EQ (after.getSong().instruments.size(), makeDefaultSong().instruments.size());

    auto bytes = std::make_shared<juce::MemoryBlock>();
    ASSERT_TRUE (value->decodeSong (*text, *bytes, {}, {}));
    juce::String error;
    auto read = formats::readSongFromMemory (bytes->getData(), bytes->getSize(), error);
    ASSERT_NE (read, nullptr) << error;
    const auto fingerprint = core::songFingerprint (bytes->getData(), bytes->getSize());
    ASSERT_TRUE (after.installSessionSongBytes (engine::makeReadySong (std::move (*read)), bytes, fingerprint, error)) << error;
    EXPECT_FALSE (after.isSessionSongAwaited());
    ASSERT_EQ (after.getSong().instruments.size(), before.getSong().instruments.size());
    EXPECT_EQ (after.getSong().instruments.back().samples[0].frames.size(), 100000u);
    EXPECT_EQ (after.getSong().patterns[0].rows[0][0].note, 48);
    EXPECT_TRUE (after.isSongChangedSinceSaved());
    EXPECT_EQ (after.getSongVersionAsRestored(), after.getSongVersion());

    // Handed back unchanged, the session holds the song it came with.
    juce::MemoryBlock again;
    after.getStateInformation (again);
    const auto songOf = [] (const juce::MemoryBlock& state)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->getStringAttribute ("quorBlob") : juce::String();
    };
    EXPECT_TRUE (songOf (chunk).isNotEmpty());
    EXPECT_EQ (songOf (again), songOf (chunk));
}

TEST (SessionSplit, TheSessionIsFoundWhereTheFrameworksReaderFindsItOrNotTakenApart)
{
    QuorNoteAudioProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto written = crafted::sessionFileOf (chunk);
    const auto encoded = chunk.toBase64Encoding().toStdString();
    const auto replaced = [&] (std::string from, const std::string& what, const std::string& with)
    {
        from.replace (from.find (what), what.size(), with);
        return from;
    };
    const auto element = "<VALUE name=\"filterState\" val=\"" + encoded + "\"/>";

    struct Case
    {
        const char* name;
        std::string file;
        bool takenApart;
    };
    const Case cases[] = {
        { "as the framework writes it", written, true },
        { "quoted with apostrophes", replaced (written, element, "<VALUE name='filterState' val='" + encoded + "'/>"), true },
        { "spaces about the equals signs", replaced (written, element, "<VALUE name = \"filterState\"  val= \"" + encoded + "\" />"), true },
        { "a commented-out session before it", replaced (written, element, "<!-- <VALUE name=\"filterState\" val=\"1.AB\"/> -->" + element), true },
        { "an older session before it", replaced (written, element, "<VALUE name=\"filterState\" val=\"3.ABCD\"/>" + element), true },
        { "a session nested in another value", replaced (written, element, "<VALUE name=\"x\">" + element + "</VALUE>"), false },
        { "a line break in the value", replaced (written, encoded, encoded.substr (0, 30) + "\n" + encoded.substr (30)), true },
        { "a reference in the value", replaced (written, encoded, encoded.substr (0, 30) + "&#65;" + encoded.substr (30)), false },
        { "names of elements in lower case", replaced (replaced (replaced (written, element, "<value" + element.substr (6)), "<PROPERTIES>", "<properties>"),
                                                       "</PROPERTIES>", "</properties>"), true },
        { "no session", replaced (written, element, ""), false },
        // The framework takes the last session, matching the element's name in any case and
        // reading references in the value's name.
        { "a later session named in lower case", replaced (written, element, element + "<value name=\"filterState\" val=\"3.ABCD\"/>"), true },
        { "a later session whose name holds a reference", replaced (written, element, element + "<VALUE name=\"filter&#83;tate\" val=\"3.ABCD\"/>"), false },
        { "a setting the check refuses beside it", replaced (written, element, element + "<VALUE name=\"x\" val=\"&bogus;\"/>"), false },
    };
    for (const auto& c : cases)
    {
        const auto found = core::findSessionElement (c.file);
        const bool takenApart = found.has_value() && core::SessionValue::of (valueIn (c.file, *found)).has_value();
        EXPECT_EQ (takenApart, c.takenApart) << c.name;
        if (takenApart)
        {
            EXPECT_EQ (juce::String (std::string (valueIn (c.file, *found))), frameworkValue (c.file, "filterState")) << c.name;
        }
    }
}

TEST (SessionSplit, AValueIsReadWhereItLiesOrWithoutTheBreaksAnEditorWrappedItWith)
{
    // Every byte at every place of an eight-character stretch and of the tail after it.
    const std::string written = juce::MemoryBlock ("quornote session", 16).toBase64Encoding().toStdString();
    ASSERT_TRUE (core::SessionValue::of (written).has_value());
    const auto digits = written.find ('.') + 1;
    for (const auto place : { digits, digits + 5, written.size() - 1 })
        for (int c = 1; c < 256; ++c)
        {
            auto value = written;
            value.insert (place, 1, (char) c);
            // The door refuses a '<' in any value; a reference, a quote or a byte of a character
            // beyond ASCII leaves the value to be read whole.
            const bool digit = c >= '+' && c <= 'z' && c != '<', blank = c == ' ' || (c >= 9 && c <= 13);
            const auto read = core::SessionValue::of (value);
            ASSERT_EQ (read.has_value(), digit || blank) << "byte " << c << " at " << place;
            if (! read.has_value())
                continue;
            juce::MemoryBlock whole;
            whole.fromBase64Encoding (juce::String (value));
            EXPECT_EQ (read->decodeAll(), whole) << "byte " << c << " at " << place;
        }
}

TEST (SessionSplit, AnUntouchedNewSongKeptInTheSessionComesBackUnchanged)
{
    // The first quit keeps the new song a first start showed, untouched; the start after it
    // restores that song, whole or taken apart, as no work: replacing it asks nothing, as at the
    // very first start.
    QuorNoteAudioProcessor first;
    juce::MemoryBlock chunk;
    first.getStateInformation (chunk);
    ASSERT_FALSE (first.isSongChangedSinceSaved());

    QuorNoteAudioProcessor whole;
    whole.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_TRUE (whole.getStateRestoreProblem().isEmpty()) << whole.getStateRestoreProblem();
    EXPECT_FALSE (whole.isSongChangedSinceSaved());

    const auto file = crafted::sessionFileOf (chunk, "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
    const auto element = core::findSessionElement (file);
    ASSERT_TRUE (element.has_value());
    const auto value = core::SessionValue::of (valueIn (file, *element));
    ASSERT_TRUE (value.has_value());
    const auto text = value->findSongText (1 << 20);
    ASSERT_TRUE (text.has_value());
    const auto small = value->withoutSong (*text);
    QuorNoteAudioProcessor apart;
    apart.restoreSessionAwaitingSong (small.getData(), (int) small.getSize());
    auto bytes = std::make_shared<juce::MemoryBlock>();
    ASSERT_TRUE (value->decodeSong (*text, *bytes, {}, {}));
    juce::String error;
    auto read = formats::readSongFromMemory (bytes->getData(), bytes->getSize(), error);
    ASSERT_NE (read, nullptr) << error;
    ASSERT_TRUE (apart.installSessionSongBytes (engine::makeReadySong (std::move (*read)), bytes,
                                                core::songFingerprint (bytes->getData(), bytes->getSize()), error)) << error;
    EXPECT_FALSE (apart.isSongChangedSinceSaved());
}

TEST (SessionSplit, ASessionInAnyFormTheFrameworkReadsIsTakenApartAndWrittenBackWhole)
{
    QuorNoteAudioProcessor before;
    before.setSong (songWithWork(), false);
    juce::MemoryBlock chunk;
    before.getStateInformation (chunk);
    const auto written = crafted::sessionFileOf (chunk);
    const auto encoded = chunk.toBase64Encoding().toStdString();
    std::string wrapped;
    for (std::size_t at = 0; at < encoded.size(); at += 76)
        wrapped += encoded.substr (at, 76) + "\r\n";
    const auto replaced = [] (std::string text, const std::string& what, const std::string& with)
    {
        for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + with.size()))
            text.replace (at, what.size(), with);
        return text;
    };

    struct Case
    {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        { "as the framework writes it", written },
        { "a byte-order mark", "\xEF\xBB\xBF" + written },
        { "names of elements in lower case", replaced (replaced (written, "VALUE", "value"), "PROPERTIES", "properties") },
        { "the value wrapped", replaced (written, encoded, wrapped) },
        { "UTF-16, little-endian", utf16Of (written, false) },
        { "UTF-16, big-endian, wrapped", utf16Of (replaced (written, encoded, wrapped), true) },
        { "UTF-16 of an odd length", utf16Of (written, false) + " " },
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto path = temp.file ("QuorStation.settings");
        path.replaceWithData (c.file.data(), c.file.size());
        {
            quorstation::SettingsFile settings (path, -1);
            const auto reading = settings.readAtStart();
            EXPECT_EQ (reading.why, "") << c.name;
            ASSERT_NE (reading.session, nullptr) << c.name;
            EXPECT_EQ (reading.session->value.decodeAll(), chunk) << c.name;
            EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1") << c.name;
            EXPECT_TRUE (settings.keepsSessionAsItLies()) << c.name;

            // Written again with a setting changed, the file carries the session over as it lay.
            settings.setValue ("shouldMuteInput", "0");
            ASSERT_TRUE (settings.save()) << c.name;
        }
        const auto again = path.loadFileAsString().toStdString();
        juce::MemoryBlock kept;
        ASSERT_TRUE (kept.fromBase64Encoding (frameworkValue (again, "filterState"))) << c.name;
        EXPECT_EQ (kept, chunk) << c.name;
        EXPECT_EQ (frameworkValue (again, "shouldMuteInput"), "0") << c.name;
    }
}

TEST (SessionSplit, ABigSessionInUtf16OrWrappedIsTakenApartWithOnlyTheTextAroundItsValueConverted)
{
    // Before the window only the settings around the session's value are read, in UTF-8: the
    // value itself is read where it lies in the file, in UTF-16 or past the breaks an editor
    // wrapped it with, never converted or gathered whole; its song decodes as from the file the
    // framework's writer made.
    QuorNoteAudioProcessor before;
    before.setSong (songWithWork (2000000), false);
    juce::MemoryBlock chunk;
    before.getStateInformation (chunk);
    const auto written = crafted::sessionFileOf (chunk);
    const auto encoded = chunk.toBase64Encoding().toStdString();
    ASSERT_GT (encoded.size(), std::size_t (8) << 20);

    // Lines of 76 characters as a mail program breaks them, and of any length up to 300.
    std::string wrapped, ragged;
    for (std::size_t at = 0; at < encoded.size(); at += 76)
        wrapped += encoded.substr (at, 76) + "\r\n";
    juce::Random random (9);
    // The byte count before the '.' is no place for a break: the framework would read another count.
    for (std::size_t at = 0, line = encoded.find ('.') + 1; at < encoded.size(); line = 0)
    {
        line += (std::size_t) random.nextInt (300) + 1;
        ragged += encoded.substr (at, line) + (random.nextBool() ? "\n" : " \t");
        at += line;
    }
    const auto withValue = [&] (const std::string& value)
    {
        auto file = written;
        file.replace (file.find (encoded), encoded.size(), value);
        return file;
    };

    const auto readSong = [] (const std::string& file, std::int64_t& peakBytes)
    {
        TempFolder temp;
        const auto path = temp.file ("QuorStation.settings");
        path.replaceWithData (file.data(), file.size());
        quorstation::SettingsFile settings (path, -1);
        std::unique_ptr<quorstation::SessionBesideWindow> session;
        {
            const alloccount::Scope scope;
            session = settings.readAtStart().session;
            peakBytes = scope.peakBytes();
        }
        juce::MemoryBlock song;
        if (session == nullptr || ! session->value.decodeSong (session->song, song, {}, {}))
            song.reset();
        return song;
    };

    std::int64_t plainPeak = 0;
    const auto expected = readSong (written, plainPeak);
    ASSERT_GT (expected.getSize(), std::size_t (4) << 20);

    struct Case
    {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        { "UTF-16, little-endian", utf16Of (written, false) },
        { "UTF-16, big-endian", utf16Of (written, true) },
        { "wrapped", withValue (wrapped) },
        { "wrapped raggedly", withValue (ragged) },
        { "UTF-16, big-endian, wrapped raggedly", utf16Of (withValue (ragged), true) },
    };
    for (const auto& c : cases)
    {
        std::int64_t peak = 0;
        EXPECT_EQ (readSong (c.file, peak), expected) << c.name;
        if (alloccount::countsHere)
        {
            EXPECT_LT (peak, (std::int64_t) encoded.size() / 16) << c.name << ": the memory the start took before the window";
        }
    }
}
} // namespace session_split_test
