// The program's file chooser (where the system has none) on a real display: the file-name box holds
// the keys from the start in every kind of chooser the editor opens and keeps what was typed when
// they come back to it, a typed path is chosen as it stands, Return in the folder box moves there
// and hands the keys back, and the chooser's window belongs to the editor's for the window manager.
#include "DisplayAtoms.h"
#include "EditorHarness.h"
#include "core/ProductName.h"
#include "formats/FileGate.h"
#include "ui/dialogs/ExportAudioDialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace file_chooser_window_test
{

using testing_support::EditorHarness;
using Browser = juce::FileBrowserComponent;

namespace
{
struct ChooserFolder
{
    juce::TemporaryFile holder;
    juce::File dir = holder.getFile();
    ChooserFolder() { dir.createDirectory(); }
    ~ChooserFolder() { dir.deleteRecursively(); }

    juce::File write (const juce::String& name) const
    {
        auto file = dir.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }
};

/** The editor on the display, with a chooser opened the way every chooser of the program opens. */
struct ChooserOnDesktop
{
    EditorHarness h;
    juce::Array<juce::File> answer;
    int answers = 0;

    ChooserOnDesktop()
    {
        h.open();
        h.showOnDesktop();
    }

    ~ChooserOnDesktop()
    {
        if (auto* w = window())
            w->exitModalState (0);
        h.pumpUntil ([this] { return window() == nullptr; });
    }

    void open (const juce::String& chooserTitle, const juce::File& start, int flags)
    {
        title = chooserTitle;
        inside (*h.editor).showFileChooser ({ title, start, "*.wav;*.quor", flags, [this] (const juce::Array<juce::File>& chosen)
        {
            answer = chosen;
            ++answers;
        } });
        h.pumpUntil ([this] { return window() != nullptr && window()->isShowing(); });
    }

    /** The chooser's window on the desktop, or null. */
    juce::Component* window() const
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c->getName() == title && c->isShowing())
                return c;
        return nullptr;
    }

    /** The text box of the chooser that holds the keys, or null. */
    juce::TextEditor* keyHolder() const
    {
        auto* focused = dynamic_cast<juce::TextEditor*> (EditorHarness::focused());
        return focused != nullptr && window() != nullptr && window()->isParentOf (focused) ? focused : nullptr;
    }

    /** Keys as the display delivers them: to the chooser's window, then to what holds the keys. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress (c, {}, c));
    }

    void press (const juce::KeyPress& key)
    {
        if (auto* w = window(); w != nullptr && w->getPeer() != nullptr)
            w->getPeer()->handleKeyPress (key);
        h.pump();
    }

    juce::String title;
};

const juce::KeyPress enterKey (juce::KeyPress::returnKey), endKey (juce::KeyPress::endKey),
    homeKey (juce::KeyPress::homeKey), backspaceKey (juce::KeyPress::backspaceKey);
} // namespace

TEST (FileChooserOnDesktop, EveryKindOfChooserTakesATypedPathAtOnce)
{
    ChooserFolder folder;
    const auto existing = folder.write ("sounds/kick.wav");
    folder.write ("sounds/snare.wav");
    const struct
    {
        const char* kind;
        int flags;
        juce::File typed;
    } cases[] = {
        { "a sample chooser (several files)", Browser::openMode | Browser::canSelectFiles | Browser::canSelectMultipleItems, existing },
        { "an open chooser", Browser::openMode | Browser::canSelectFiles, existing },
        { "a save chooser", Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting,
          folder.dir.getChildFile ("songs/new.quor") },
    };
    folder.dir.getChildFile ("songs").createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ChooserOnDesktop chooser;
        chooser.open ("Choose", folder.dir, c.flags);
        ASSERT_NE (chooser.window(), nullptr);
        chooser.h.pumpUntil ([&] { return chooser.keyHolder() != nullptr; });
        auto* box = chooser.keyHolder();
        ASSERT_NE (box, nullptr) << "no text box of the chooser holds the keys when it opens";

        // Letters, End and Backspace go in; then the whole path, and Return chooses it.
        chooser.type ("ab");
        chooser.press (homeKey);
        chooser.type ("x");
        chooser.press (endKey);
        chooser.press (backspaceKey);
        EXPECT_EQ (box->getText(), "xa");
        box->selectAll();
        chooser.type (c.typed.getFullPathName());
        EXPECT_EQ (box->getText(), c.typed.getFullPathName());
        chooser.press (enterKey);
        chooser.h.pumpUntil ([&] { return chooser.answers > 0; });
        EXPECT_EQ (chooser.answers, 1);
        EXPECT_EQ (chooser.answer, juce::Array<juce::File> { c.typed });
    }
}

TEST (FileChooserOnDesktop, KeysHandedBackWhileANameIsTypedKeepWhatWasTyped)
{
    ChooserFolder folder;
    ChooserOnDesktop chooser;
    chooser.open ("Export audio to", folder.dir.getChildFile ("song.wav"),
                  Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting);
    chooser.h.pumpUntil ([&] { return chooser.keyHolder() != nullptr; });
    auto* nameBox = chooser.keyHolder();
    ASSERT_NE (nameBox, nullptr);
    chooser.type ("mix");

    // The focus the window behind asked for before the chooser opened lands late, on a loaded
    // machine in the middle of the typing: the chooser takes the keys back.
    inside (*chooser.h.editor).patternEditor.grabKeyboardFocus();
    EXPECT_EQ (EditorHarness::focused(), &inside (*chooser.h.editor).patternEditor);
    ASSERT_TRUE (chooser.h.pumpUntil ([&] { return chooser.keyHolder() == nameBox; }));

    chooser.type ("down.wav");
    EXPECT_EQ (nameBox->getText(), "mixdown.wav");
}

TEST (FileChooserOnDesktop, ReturnInTheFolderBoxMovesThereAndHandsTheKeysBackToTheNameBox)
{
    ChooserFolder folder;
    const auto mixes = folder.dir.getChildFile ("mixes");
    mixes.createDirectory();
    ChooserOnDesktop chooser;
    chooser.open ("Export audio to", folder.dir.getChildFile ("song.wav"),
                  Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting);
    chooser.h.pumpUntil ([&] { return chooser.keyHolder() != nullptr; });
    auto* nameBox = chooser.keyHolder();
    ASSERT_NE (nameBox, nullptr);

    // The folder box's text, typed anew, and Return.
    auto* folderBox = [&]() -> juce::ComboBox*
    {
        for (auto* c : chooser.window()->getChildren())
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (c->getChildComponent (0)))
                for (auto* child : browser->getChildren())
                    if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
                        return combo;
        return nullptr;
    }();
    ASSERT_NE (folderBox, nullptr);
    folderBox->showEditor();
    chooser.h.pumpUntil ([&] { return chooser.keyHolder() != nullptr && chooser.keyHolder() != nameBox; });
    ASSERT_NE (chooser.keyHolder(), nullptr);
    chooser.keyHolder()->setText (mixes.getFullPathName());
    chooser.press (enterKey);
    chooser.h.pumpUntil ([&] { return chooser.keyHolder() == nameBox; });

    EXPECT_TRUE (chooser.window()->isShowing()) << "Return in the folder box answered the chooser";
    EXPECT_EQ (chooser.answers, 0);
    EXPECT_EQ (chooser.keyHolder(), nameBox) << "the keys went back to the name box";
    chooser.type ("take.wav");
    chooser.press (enterKey);
    chooser.h.pumpUntil ([&] { return chooser.answers > 0; });
    EXPECT_EQ (chooser.answer, juce::Array<juce::File> { mixes.getChildFile ("take.wav") });
}

TEST (FileChooserOnDesktop, TheChoosersWindowBelongsToTheEditorsWindow)
{
    ChooserFolder folder;
    ChooserOnDesktop chooser;
    chooser.open ("Open a QuorStation song", folder.dir, Browser::openMode | Browser::canSelectFiles);
    ASSERT_NE (chooser.window(), nullptr);

    const auto editorWindow = (unsigned long) (juce::pointer_sized_uint) chooser.h.editor->getPeer()->getNativeHandle();
    const auto chooserWindow = (unsigned long) (juce::pointer_sized_uint) chooser.window()->getPeer()->getNativeHandle();
    EXPECT_EQ (windowOwnerOf (chooserWindow), editorWindow) << "the window manager would not keep the chooser in front of the editor";
}

TEST (FileChooserOnDesktop, ADeviceTypedIntoTheModuleChooserIsRefusedAsADropOfItIs)
{
    // A drop of the device under a module's name, through a link, says what it is.
    ChooserFolder folder;
    const auto link = folder.dir.getChildFile ("zero.xm");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    ChooserOnDesktop chooser;
    auto& e = *chooser.h.editor;
    e.filesDropped ({ link.getFullPathName() }, 10, 10);
    chooser.h.pumpUntil ([&e] { return inside (e).statusMessage.isNotEmpty(); });
    EXPECT_EQ (inside (e).statusMessage, "Could not import that module: " + formats::whyNotReadable (link, "a module"));
    chooser.h.pumpUntil ([&e] { return EditorHarness::focused() == &inside (e).patternEditor; });   // the drop has handed the keys back
    inside (e).clearStatusMessage();

    // The device typed as it is into the chooser the palette's "Import module..." opens.
    for (const auto* typed : { "/dev/zero", "/dev/null" })
    {
        SCOPED_TRACE (typed);
        inside (e).clearStatusMessage();
        chooser.title = "Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)";
        inside (e).showImportModuleDialog();
        chooser.h.pumpUntil ([&] { return chooser.window() != nullptr && chooser.keyHolder() != nullptr; });
        auto* box = chooser.keyHolder();
        ASSERT_NE (box, nullptr);
        box->selectAll();
        chooser.type (typed);
        chooser.press (enterKey);
        chooser.h.pumpUntil ([&] { return chooser.window() == nullptr; });
        chooser.h.pumpUntil ([&] { return inside (e).statusMessage.isNotEmpty(); });
        EXPECT_EQ (inside (e).statusMessage, "Could not import that module: " + formats::whyNotReadable (juce::File (typed), "a module"));
        EXPECT_EQ (e.dialogHost().moduleImportModal().get(), nullptr);
        chooser.h.pumpUntil ([&e] { return EditorHarness::focused() == &inside (e).patternEditor; });
    }
}

TEST (FileChooserOnDesktop, ALoopOfLinksTypedIntoALoadChooserIsRefusedWithWhatItIs)
{
    // Two links that point at each other: the path leads nowhere, and the chooser alone would only beep.
    ChooserFolder folder;
    const auto link = [&folder] (const char* name, const char* to)
    {
        return symlink (to, folder.dir.getChildFile (name).getFullPathName().toRawUTF8()) == 0;
    };
    for (const auto* name : { "loop.quor", "loop.xm", "loop.quorinst", "loop.wav", "loop" })
        ASSERT_TRUE (link (name, "there"));
    ASSERT_TRUE (link ("there", "loop"));
    ASSERT_EQ (formats::kindOfFile (folder.dir.getChildFile ("loop.quor")), formats::FileKind::linkLoop);

    ChooserOnDesktop chooser;
    auto& e = *chooser.h.editor;
    const struct
    {
        juce::String title, name, said;
        std::function<void()> open;
    } cases[] = {
        { "Open a " + getProductName() + " song", "loop.quor", "Could not open that song: ", [&e] { inside (e).showOpenSongDialog(); } },
        { "Import a module (.xm / .mod / .s3m / .it) or instrument (.xi)", "loop.xm", "Could not import that module: ",
          [&e] { inside (e).showImportModuleDialog(); } },
        { "Import instrument", "loop.quorinst", "Could not import instrument: ", [&e] { inside (e).showImportInstrumentDialog(); } },
        { "Import sample(s)", "loop.wav", "Could not read that file: ", [&e] { inside (e).chooseSamplesToImport(); } },
        { "Load a folder of samples", "loop", "Could not load that folder: ", [&e] { inside (e).showLoadSampleFolderDialog(); } },
    };
    const juce::String whatItShouldBe[] = { "a song file", "a module", "an instrument file", "a sound file", "a folder" };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.title);
        inside (e).clearStatusMessage();
        chooser.title = c.title;
        c.open();
        chooser.h.pumpUntil ([&] { return chooser.window() != nullptr && chooser.keyHolder() != nullptr; });
        auto* box = chooser.keyHolder();
        ASSERT_NE (box, nullptr);
        box->selectAll();
        const auto typed = folder.dir.getChildFile (c.name);
        chooser.type (typed.getFullPathName());
        chooser.press (enterKey);
        chooser.h.pumpUntil ([&] { return chooser.window() == nullptr; });
        chooser.h.pumpUntil ([&] { return inside (e).statusMessage.isNotEmpty(); });
        // A sound file is named as the user knows it, by its name, then what it is.
        const bool sound = whatItShouldBe[i] == "a sound file";
        EXPECT_EQ (inside (e).statusMessage, c.said + (sound ? typed.getFileName() + " -- It" : typed.getFullPathName())
                                                 + " is a loop of symbolic links, not " + whatItShouldBe[i] + ".");
        chooser.h.pumpUntil ([&e] { return EditorHarness::focused() == &inside (e).patternEditor; });
    }
}

TEST (FileChooserOnDesktop, TheExportChooserRefusesADeviceAndAsksOnlyAboutTheFileItWouldWrite)
{
    ChooserFolder folder;
    const auto earlier = folder.write ("take.wav");
    folder.write ("take.mp3");
    ChooserOnDesktop chooser;
    auto& e = *chooser.h.editor;
    inside (e).showExportAudioDialog();
    auto* dialog = e.dialogHost().exportAudioDialog().get();
    ASSERT_NE (dialog, nullptr);
    const auto openChooser = [&]
    {
        chooser.title = "Export audio to";
        dialog->getBrowseButton().triggerClick();
        chooser.h.pumpUntil ([&] { return chooser.window() != nullptr && chooser.keyHolder() != nullptr; });
        ASSERT_NE (chooser.keyHolder(), nullptr);
        chooser.keyHolder()->selectAll();
    };
    const auto notice = [&]() -> juce::AlertWindow*
    {
        chooser.h.pumpUntil ([] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; });
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    };

    // A device is said before anything is asked, and the chooser stays for another name.
    openChooser();
    chooser.type ("/dev/zero");
    chooser.press (enterKey);
    auto* refusal = notice();
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (refusal->getDescription(), "Export audio to. /dev/zero is a device, not an audio file.");
    refusal->exitModalState (1);
    // The keys come back to the chooser's name box once the display gives its window the focus
    // again, which a busy machine does some time after the notice has gone.
    chooser.h.pumpUntil ([&] { return juce::Component::getCurrentlyModalComponent() == chooser.window() && chooser.keyHolder() != nullptr; });
    ASSERT_NE (chooser.window(), nullptr);
    ASSERT_NE (chooser.keyHolder(), nullptr);

    // take.mp3 would be written as take.wav: the question names take.wav, and the answer is take.wav.
    chooser.keyHolder()->selectAll();
    chooser.type (folder.dir.getChildFile ("take.mp3").getFullPathName());
    chooser.press (enterKey);
    auto* question = notice();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getDescription(), "File already exists. There's already a file called: " + earlier.getFullPathName()
                                               + "\n\nAre you sure you want to overwrite it?");
    question->exitModalState (1);
    chooser.h.pumpUntil ([&] { return chooser.window() == nullptr; });
    EXPECT_EQ (dialog->getOutputFile(), earlier);
    EXPECT_EQ (juce::File ("/dev/zero.wav").exists(), false);

    dialog->close();
    chooser.h.pump();
}
} // namespace file_chooser_window_test
