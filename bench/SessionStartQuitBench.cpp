// QuorStation started and quit with a big song kept in its session, as a user meets it: the real
// program (QUOR_STATION names it; the build's own by default) started on the X display the bench
// runs under (xvfb-run) with a settings file of the bench's own, the time until its window shows
// (`window_ms`, the iteration's time), until the session's song is in (`song_in_ms`: the program's
// work beside the window ended), and for the quit that follows with nothing changed (`quit_ms`,
// from the window's close to the program's end). Two sessions: a 79 MB song that was never saved
// (a settings file of about 141 MB) and a song holding a 256 MB sample, changed since it was saved.
// Each settings file is made by the program itself from the session the processor hands back: it
// is started and quit once, so that the file holds what the program writes (the audio set-up too).
// The first file is started again as an editor may have saved it, in forms the framework's reader
// reads as well: with a byte-order mark, with its elements' names in lower case, with the session's
// value wrapped over lines, in UTF-16 (as an editor on Windows saves it), and in UTF-16 wrapped.
#include "core/QuorNoteAudioProcessor.h"
#include "formats/SongFile.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

juce::File program()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("QUOR_STATION", {});
    return named.isNotEmpty() ? juce::File (named) : juce::File (QUOR_STATION_PROGRAM);
}

/** A song holding a mono sample of noise of `bytes` 16-bit frames' worth: nothing in it packs. */
core::Song songOfNoise (std::size_t bytes)
{
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "noise";
    sample.channels = 1;
    std::vector<float> values (bytes / 2);
    juce::Random random (11);
    for (auto& v : values)
        v = (float) (random.nextInt (65536) - 32768) / 32768.0f;
    sample.frames = std::move (values);
    core::Instrument instrument;
    instrument.name = "noise";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    song.patterns[0].rows[0][0].note = 48;
    return song;
}

/** A song holding a 256 MB 16-bit stereo sample of a tone whose level steps every second. */
core::Song songOfTone()
{
    constexpr std::size_t frames = std::size_t (64) << 20;
    auto song = makeDefaultSong();
    core::Sample sample;
    sample.name = "tone";
    sample.channels = 2;
    std::vector<float> out (frames * 2);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
        {
            const auto period = (std::size_t) (100 + c);
            const auto level = 0.1f + 0.05f * (float) ((f / 44100) % 8);
            const auto value = level * (float) ((int) (f % period) - (int) period / 2) / (float) period;
            out[f * 2 + (std::size_t) c] = (float) (int) (value * 32767.0f) / 32768.0f;
        }
    sample.frames = std::move (out);
    core::Instrument instrument;
    instrument.name = "big";
    instrument.samples.push_back (std::move (sample));
    instrument.regions.push_back ({ 0, 0, 119 });
    song.instruments.push_back (std::move (instrument));
    return song;
}

/** The program's home for the bench: its settings under .config, its sound going nowhere. */
struct Home
{
    juce::File folder = juce::File::createTempFile ("quorstation-home");
    juce::File settings = folder.getChildFile (".config/QuorStation/QuorStation.settings");

    Home()
    {
        settings.getParentDirectory().createDirectory();
        folder.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n");
    }
    ~Home() { folder.deleteRecursively(); }
};

/** The program running, and its window on the display. */
class Running
{
public:
    explicit Running (const Home& home)
    {
        std::vector<std::string> env;
        for (auto** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0 && std::string (*e).rfind ("XDG_CONFIG_HOME=", 0) != 0)
                env.emplace_back (*e);
        env.push_back ("HOME=" + home.folder.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + home.folder.getChildFile (".config").getFullPathName().toStdString());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);
        auto path = program().getFullPathName().toStdString();
        char* argv[] = { path.data(), nullptr };

        // Windows come and go while the tree is looked over: what vanished meanwhile is skipped.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (nullptr);
        // The framework takes a close request only through atoms that exist when it starts; a bare
        // display has none until someone makes them.
        if (display != nullptr)
        {
            for (const auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
                XInternAtom (display, atom, False);
            XSync (display, False);
        }

        started = Clock::now();
        if (posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid = -1;
    }

    ~Running()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isValid() const { return pid > 0 && display != nullptr; }

    /** Milliseconds from the start until the program's window is on the screen; negative after a minute without. */
    double untilWindowShows()
    {
        while (msSince (started) < 60000.0)
        {
            if ((window = findWindow (DefaultRootWindow (display))) != 0)
                return msSince (started);
            usleep (2000);
        }
        return -1.0;
    }

    /** Milliseconds from the start until no work runs beside the window, once some ran or half a
        second passed without any; negative after ten minutes. */
    double untilWorkEnds()
    {
        const auto shown = Clock::now();
        bool ran = false;
        while (msSince (started) < 600000.0)
        {
            const bool running = workRuns();
            ran = ran || running;
            if (! running && (ran || msSince (shown) > 500.0))
                return ran ? msSince (started) : msSince (started) - 500.0;
            usleep (5000);
        }
        return -1.0;
    }

    /** Asks the program to quit as the system does (it quits as its close button makes it quit,
        asking no one); milliseconds until it ended. */
    double quit()
    {
        const auto asked = Clock::now();
        kill (pid, SIGTERM);
        while (msSince (asked) < 600000.0)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return msSince (asked);
            }
            usleep (2000);
        }
        return -1.0;
    }

private:
    bool workRuns() const
    {
        for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "Background load")
                return true;
        return false;
    }

    /** The window titled "QuorStation" (WM_NAME or _NET_WM_NAME as the framework sets them, in
        UTF-8) and viewable, under `parent`. */
    Window findWindow (Window parent)
    {
        if (isTitled (parent))
            return parent;
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, parent, &root, &up, &children, &count) == 0)
            return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findWindow (children[i]);
        if (children != nullptr)
            XFree (children);
        return found;
    }

    bool isTitled (Window w) const
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, w, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;
        for (const auto* name : { "_NET_WM_NAME", "WM_NAME" })
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty (display, w, XInternAtom (display, name, False), 0, 256, False, AnyPropertyType, &type,
                                    &format, &items, &after, &value) == Success && value != nullptr)
            {
                const bool titled = format == 8 && std::string (reinterpret_cast<const char*> (value), items) == "QuorStation";
                XFree (value);
                if (titled)
                    return true;
            }
        }
        return false;
    }

    pid_t pid = -1;
    Display* display = nullptr;
    Window window = 0;
    Clock::time_point started;
};

/** A settings file holding `chunk` as the program writes it: the session set in by the framework's
    writer, then the program started and quit once over it. */
bool writeSettings (const Home& home, const juce::MemoryBlock& chunk)
{
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile settings (home.settings, options);
        settings.setValue ("filterState", chunk.toBase64Encoding());
        if (! settings.save())
            return false;
    }
    Running first (home);
    if (! first.isValid())
        std::cerr << "could not start " << program().getFullPathName() << std::endl;
    else if (first.untilWindowShows() < 0.0)
        std::cerr << "no window of " << program().getFullPathName() << std::endl;
    else if (first.untilWorkEnds() < 0.0)
        std::cerr << "its work beside the window did not end" << std::endl;
    else
        return first.quit() >= 0.0;
    return false;
}

/** The settings file of `from` as an editor may save it, in `to`. */
bool writeAsEdited (const Home& from, const Home& to, const std::function<std::string (std::string)>& edit)
{
    juce::MemoryBlock bytes;
    if (! from.settings.loadFileAsData (bytes))
        return false;
    const auto edited = edit (bytes.toString().toStdString());
    return to.settings.replaceWithData (edited.data(), edited.size());
}

std::string replacedAll (std::string text, const std::string& what, const std::string& with)
{
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + with.size()))
        text.replace (at, what.size(), with);
    return text;
}

/** The file with the session's value broken into lines of 76 characters. */
std::string wrapped (const std::string& file)
{
    const auto start = file.find ("val=\"", file.find ("\"filterState\"")) + 5;
    const auto end = file.find ('"', start);
    std::string out = file.substr (0, start);
    out.reserve (file.size() + (end - start) / 38);
    for (auto at = start; at < end; at += 76)
        out.append (file, at, std::min<std::size_t> (76, end - at)).append ("\r\n");
    return out.append (file, end);
}

/** The file in UTF-16, little-endian, with its byte-order mark. */
std::string inUtf16 (const std::string& file)
{
    const auto text = juce::String::fromUTF8 (file.data(), (int) file.size());
    std::string bytes = "\xFF\xFE";
    bytes.reserve (2 * file.size() + 2);
    for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
    {
        const auto unit = (std::uint16_t) *p.getAddress();
        bytes += (char) (unit & 0xff);
        bytes += (char) (unit >> 8);
    }
    return bytes;
}

struct Sessions
{
    Home unsaved, changed, marked, lowerCase, wrappedValue, utf16, utf16Wrapped;
    bool made = false;

    Sessions()
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::MemoryBlock chunk;
        {
            QuorNoteAudioProcessor processor;
            processor.setWelcomeShown (true);
            processor.setSong (songOfNoise (std::size_t (79) << 20), false);
            processor.getStateInformation (chunk);
        }
        if (! writeSettings (unsaved, chunk)
            || ! writeAsEdited (unsaved, marked, [] (std::string f) { return "\xEF\xBB\xBF" + f; })
            || ! writeAsEdited (unsaved, lowerCase, [] (std::string f) { return replacedAll (replacedAll (f, "VALUE", "value"), "PROPERTIES", "properties"); })
            || ! writeAsEdited (unsaved, wrappedValue, wrapped)
            || ! writeAsEdited (unsaved, utf16, inUtf16)
            || ! writeAsEdited (unsaved, utf16Wrapped, [] (std::string f) { return inUtf16 (wrapped (f)); }))
            return;

        // Opened from its file and changed: the session carries the song.
        const auto file = changed.folder.getChildFile ("big.quor");
        juce::String error;
        if (! formats::saveSongFile (songOfTone(), file, error))
        {
            std::cerr << error << std::endl;
            return;
        }
        {
            QuorNoteAudioProcessor processor;
            processor.setWelcomeShown (true);
            if (! processor.openSongFile (file, error))
                return;
            processor.setTempo (134.0);
            processor.getStateInformation (chunk);
        }
        made = writeSettings (changed, chunk);
    }
};

Sessions& sessions()
{
    static Sessions made;
    return made;
}

/** The file's inode and modification time: a write of the file, through a temporary file or not, changes them. */
std::pair<ino_t, std::int64_t> identityOf (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};
    return { info.st_ino, (std::int64_t) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec };
}

void startAndQuit (benchmark::State& state, const Home& home)
{
    if (! sessions().made)
    {
        state.SkipWithError ("the sessions could not be made");
        return;
    }
    const auto kept = home.settings.getSiblingFile ("kept.settings");
    home.settings.copyFileTo (kept);
    for (auto _ : state)
    {
        kept.copyFileTo (home.settings);
        const auto before = identityOf (home.settings);
        Running running (home);
        if (! running.isValid())
        {
            state.SkipWithError ("the program did not start");
            return;
        }
        const auto window = running.untilWindowShows();
        const auto songIn = running.untilWorkEnds();
        if (window < 0.0 || songIn < 0.0)
        {
            state.SkipWithError ("no window, or the work beside it did not end");
            return;
        }
        const auto quit = running.quit();
        state.SetIterationTime (window / 1000.0);
        state.counters["window_ms"] = window;
        state.counters["song_in_ms"] = songIn;
        state.counters["quit_ms"] = quit;
        state.counters["settings_MB"] = (double) kept.getSize() / (1024.0 * 1024.0);
        state.counters["rewritten"] = identityOf (home.settings) != before ? 1.0 : 0.0;
    }
}

void unsavedSongOf79MB (benchmark::State& state) { startAndQuit (state, sessions().unsaved); }
void changedSongWith256MBSample (benchmark::State& state) { startAndQuit (state, sessions().changed); }
void unsavedSongOf79MBWithAByteOrderMark (benchmark::State& state) { startAndQuit (state, sessions().marked); }
void unsavedSongOf79MBInLowerCase (benchmark::State& state) { startAndQuit (state, sessions().lowerCase); }
void unsavedSongOf79MBWrapped (benchmark::State& state) { startAndQuit (state, sessions().wrappedValue); }
void unsavedSongOf79MBInUtf16 (benchmark::State& state) { startAndQuit (state, sessions().utf16); }
void unsavedSongOf79MBInUtf16Wrapped (benchmark::State& state) { startAndQuit (state, sessions().utf16Wrapped); }
} // namespace

BENCHMARK (unsavedSongOf79MB)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (changedSongWith256MBSample)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (unsavedSongOf79MBWithAByteOrderMark)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (unsavedSongOf79MBInLowerCase)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (unsavedSongOf79MBWrapped)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (unsavedSongOf79MBInUtf16)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();
BENCHMARK (unsavedSongOf79MBInUtf16Wrapped)->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (3)->UseManualTime();

BENCHMARK_MAIN();
