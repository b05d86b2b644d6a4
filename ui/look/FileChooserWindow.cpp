#include "FileChooserWindow.h"

#include "platform/desktop/WindowManager.h"

namespace quornote
{
namespace
{
using Browser = juce::FileBrowserComponent;

bool has (int flags, int flag) { return (flags & flag) != 0; }

/** A question of the chooser's (or a notice, with no `no` button), in front of it; `onAnswer` gets
    1 for `yes`, 0 for `no` or Escape. */
void ask (juce::Component& window, const juce::String& title, const juce::String& message, const juce::String& yes,
          const juce::String& no, bool withNameField, std::function<void (int, juce::AlertWindow&)> onAnswer)
{
    auto* question = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &window);
    if (withNameField)
        question->addTextEditor ("name", {}, {}, false);
    question->addButton (yes, 1, juce::KeyPress (juce::KeyPress::returnKey));
    if (no.isNotEmpty())
        question->addButton (no, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    platform::keepInFrontOf (*question, window);
    juce::Component::SafePointer<juce::AlertWindow> safe (question);
    question->enterModalState (true, juce::ModalCallbackFunction::create ([safe, onAnswer] (int result)
    {
        if (safe != nullptr && onAnswer)
            onAnswer (result, *safe);
    }), true);
}
/** The chooser blocks the program, so the keys belong to it while it is open: a focus handed back
    late to the window behind (after the menu or palette that opened the chooser, say) brings the
    chooser to the front and the keys back to its name box. A question of its own in front of it,
    or another program the user went to, keeps them. */
class KeysStayWithChooser : private juce::FocusChangeListener
{
public:
    explicit KeysStayWithChooser (FileChooserWindow& chooser) : window (&chooser)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    ~KeysStayWithChooser() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

private:
    void globalFocusChanged (juce::Component* focused) override
    {
        auto* chooser = window.getComponent();
        if (chooser == nullptr || ! chooser->isCurrentlyModal (true) || (focused != nullptr && chooser->isParentOf (focused)))
            return;
        if (focused == nullptr ? (chooser->getPeer() == nullptr || ! chooser->getPeer()->isFocused())
                               : ! focused->isCurrentlyBlockedByAnotherModalComponent())
            return;
        if (focused != nullptr)
            chooser->toFront (true);
        chooser->getNameBox().grabKeyboardFocus();
    }

    juce::Component::SafePointer<FileChooserWindow> window;
};
} // namespace

//==============================================================================
class FileChooserWindow::Content : public juce::Component
{
public:
    Content (FileChooserWindow& w) : window (w), okButton (w.browser.getActionVerb())
    {
        addAndMakeVisible (window.browser);
        for (auto* button : { &okButton, &cancelButton, &newFolderButton })
        {
            // A click on a button leaves the keys where they were: the name box keeps what was typed.
            button->setWantsKeyboardFocus (false);
            addChildComponent (button);
        }
        okButton.setVisible (true);
        cancelButton.setVisible (true);
        newFolderButton.setVisible (window.browser.isSaveMode());
        okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
        cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
        okButton.onClick = [this] { window.confirm(); };
        cancelButton.onClick = [this] { window.closeButtonPressed(); };
        newFolderButton.onClick = [this] { window.askForNewFolder(); };
    }

    void paint (juce::Graphics& g) override
    {
        // The title shows here too: without a window manager the window has no title bar.
        g.setColour (findColour (juce::AlertWindow::textColourId));
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (window.getName(), getLocalBounds().removeFromTop (titleHeight).reduced (8, 0),
                    juce::Justification::centredLeft, true);
    }

    void resized() override
    {
        constexpr int buttonHeight = 26;
        auto area = getLocalBounds();
        area.removeFromTop (titleHeight);
        auto buttons = area.removeFromBottom (buttonHeight + 20).reduced (16, 10);
        window.browser.setBounds (area.reduced (4, 0));

        okButton.changeWidthToFitText (buttonHeight);
        okButton.setBounds (buttons.removeFromRight (okButton.getWidth() + 16));
        buttons.removeFromRight (16);
        cancelButton.changeWidthToFitText (buttonHeight);
        cancelButton.setBounds (buttons.removeFromRight (cancelButton.getWidth()));
        newFolderButton.changeWidthToFitText (buttonHeight);
        newFolderButton.setBounds (buttons.removeFromLeft (newFolderButton.getWidth()));
    }

    static constexpr int titleHeight = 30;
    FileChooserWindow& window;
    juce::TextButton okButton, cancelButton { TRANS ("Cancel") }, newFolderButton { TRANS ("New Folder") };
};

//==============================================================================
void launchFileChooser (FileChooserRequest request, juce::Component* owner)
{
    // The system's own chooser where it has one (zenity or kdialog on Linux), else the program's.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.initialLocation, request.filter, true);
        // The callback holds the chooser until it has run; the framework lets go of it then.
        chooser->launchAsync (request.flags, [chooser, onResult = std::move (request.onResult),
                                              fileToWrite = std::move (request.fileToWrite)] (const juce::FileChooser& done)
        {
            auto results = done.getResults();
            if (fileToWrite)
                for (auto& file : results)
                    file = fileToWrite (file);
            if (onResult)
                onResult (results);
        });
        return;
    }

    (new FileChooserWindow (std::move (request), owner))->launch();
}

//==============================================================================
FileChooserWindow::FileChooserWindow (FileChooserRequest requestToShow, juce::Component* ownerComponent)
    : juce::DocumentWindow (requestToShow.title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::AlertWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      request (std::move (requestToShow)),
      owner (ownerComponent != nullptr ? ownerComponent->getTopLevelComponent() : nullptr),
      filter (has (request.flags, Browser::canSelectFiles) ? (request.filter.containsNonWhitespaceChars() ? request.filter : "*")
                                                          : juce::String(),
              has (request.flags, Browser::canSelectDirectories) ? "*" : juce::String(), {}),
      browser (request.flags, request.initialLocation, &filter, nullptr)
{
    for (auto* child : browser.getChildren())
    {
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            nameBox = box;
        else if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            folderBox = combo;
        else if (auto* files = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child))
            list = files;
    }
    jassert (nameBox != nullptr && folderBox != nullptr && list != nullptr);

    // The framework locks the name box where several files may be picked; a typed name is one more
    // way to pick one, so it stays open (getChosenFiles tells the two apart).
    nameBox->setReadOnly (false);

    // Return on a typed path to a file chooses it at once; the browser alone would only open its
    // folder and wait for a second Return.
    nameBox->onReturnKey = [this, browse = nameBox->onReturnKey]
    {
        const auto typed = nameBox->getText().trim();
        const auto target = browser.getRoot().getChildFile (typed);
        const bool choosesFile = typed.containsChar (juce::File::getSeparatorChar()) && ! target.isDirectory();
        if (browse)
            browse();
        if (choosesFile)
            confirm();
    };

    nameBox->onEscapeKey = [this] { closeButtonPressed(); };

    // The box selects its whole text when it gets the keys, so that a name typed at once replaces
    // the one offered. Once the user has typed, keys handed back to it (a late focus that landed
    // behind the chooser, a visit to another window) leave the caret where it was: the next key
    // must not replace what was typed. (The list's picks write the box without telling.)
    nameBox->onTextChange = [this, tell = nameBox->onTextChange]
    {
        nameBox->setSelectAllWhenFocused (false);
        if (tell)
            tell();
    };

    browser.addListener (this);
    content = std::make_unique<Content> (*this);
    setUsingNativeTitleBar (true);
    setContentNonOwned (content.get(), false);
    setResizable (true, false);
    setResizeLimits (300, 300, 1200, 1000);
    addToDesktop();
    if (owner != nullptr)
        platform::keepInFrontOf (*this, *owner);
    centreAroundComponent (owner.getComponent(), 600, 500);
    selectionChanged();
}

FileChooserWindow::~FileChooserWindow()
{
    browser.removeListener (this);
    clearContentComponent();
}

void FileChooserWindow::launch()
{
    // The guard lives as long as the callback, until the chooser is answered.
    enterModalState (true, juce::ModalCallbackFunction::create ([answer = answer, onResult = request.onResult,
                                                                 keys = std::make_shared<KeysStayWithChooser> (*this)] (int)
    {
        if (onResult)
            onResult (*answer);
    }), true);
    nameBox->grabKeyboardFocus();
}

void FileChooserWindow::focusGained (FocusChangeType)
{
    // The system hands the window its focus once it shows (or on a click on its frame or
    // background); the window itself uses no keys, the name box takes them.
    if (nameBox->isShowing())
        nameBox->grabKeyboardFocus();
}

//==============================================================================
juce::Array<juce::File> FileChooserWindow::getChosenFiles() const
{
    const auto root = browser.getRoot();
    const auto typed = nameBox->getText().trim();

    // The list's selection shows in the box as its names; while the box still says just that,
    // the selection is the answer (several files where the list allows it).
    juce::Array<juce::File> selected;
    juce::StringArray names;
    for (int i = 0; i < list->getNumSelectedFiles(); ++i)
    {
        const auto file = list->getSelectedFile (i);
        if (file.isDirectory() ? has (request.flags, Browser::canSelectDirectories) : has (request.flags, Browser::canSelectFiles))
        {
            selected.add (file);
            names.add (file.getRelativePathFrom (root));
        }
    }
    if (! selected.isEmpty() && typed == names.joinIntoString (", "))
        return selected;

    if (typed.isEmpty())
        return has (request.flags, Browser::canSelectDirectories) ? juce::Array<juce::File> { root } : juce::Array<juce::File>();
    return { root.getChildFile (typed) };
}

bool FileChooserWindow::isUsable (const juce::Array<juce::File>& files) const
{
    if (files.isEmpty())
        return false;
    for (const auto& file : files)
    {
        // A link that leads nowhere (a loop of links, one to a file gone) is handed on to be
        // refused by what reads it, which says what it is: here it would only be a beep.
        if (! browser.isSaveMode() && ! file.exists() && file.isSymbolicLink())
            continue;
        const bool folder = file.isDirectory();
        if (folder && ! has (request.flags, Browser::canSelectDirectories))
            return false;
        if (! folder && ! has (request.flags, Browser::canSelectFiles))
            return false;
        if (browser.isSaveMode() ? ! file.getParentDirectory().isDirectory() : ! file.exists())
            return false;
    }
    return true;
}

void FileChooserWindow::confirm()
{
    auto files = getChosenFiles();

    // A folder named where only files may be chosen is opened instead.
    if (files.size() == 1 && files.getFirst().isDirectory() && ! has (request.flags, Browser::canSelectDirectories))
    {
        browser.setRoot (files.getFirst());
        nameBox->clear();
        return;
    }
    if (! isUsable (files))
    {
        getLookAndFeel().playAlertSound();
        return;
    }
    if (browser.isSaveMode())
    {
        // What the save writes is what is asked about; a name it cannot write is said first.
        const auto named = files.getFirst();
        const auto written = request.fileToWrite ? request.fileToWrite (named) : named;
        for (const auto& file : { named, written })
        {
            if (const auto why = request.whyNotWritable ? request.whyNotWritable (file) : juce::String(); why.isNotEmpty())
            {
                tellWhyNot (why);
                return;
            }
        }
        if (has (request.flags, Browser::warnAboutOverwriting) && written.exists())
        {
            askToReplace (written);
            return;
        }
        files = { written };
    }
    finish (files);
}

void FileChooserWindow::finish (juce::Array<juce::File> files)
{
    *answer = std::move (files);
    exitModalState (1);
}

void FileChooserWindow::closeButtonPressed()
{
    answer->clear();
    exitModalState (0);
}

void FileChooserWindow::askToReplace (const juce::File& file)
{
    ask (*this, TRANS ("File already exists"),
         TRANS ("There's already a file called: FLNM").replace ("FLNM", file.getFullPathName()) + "\n\n"
             + TRANS ("Are you sure you want to overwrite it?"),
         TRANS ("Overwrite"), TRANS ("Cancel"), false,
         [safe = SafePointer<FileChooserWindow> (this), file] (int result, juce::AlertWindow&)
         {
             if (result != 0 && safe != nullptr)
                 safe->finish ({ file });
         });
}

void FileChooserWindow::tellWhyNot (const juce::String& why)
{
    ask (*this, getName(), why, TRANS ("OK"), {}, false, {});
}

void FileChooserWindow::askForNewFolder()
{
    ask (*this, TRANS ("New Folder"), TRANS ("Please enter the name for the folder"), TRANS ("Create Folder"), TRANS ("Cancel"), true,
         [safe = SafePointer<FileChooserWindow> (this)] (int result, juce::AlertWindow& question)
         {
             const auto name = juce::File::createLegalFileName (question.getTextEditorContents ("name"));
             if (result == 0 || safe == nullptr || name.isEmpty())
                 return;
             if (! safe->browser.getRoot().getChildFile (name).createDirectory())
                 ask (*safe, TRANS ("New Folder"), TRANS ("Couldn't create the folder!"), TRANS ("OK"), {}, false, {});
             safe->browser.refresh();
         });
}

//==============================================================================
void FileChooserWindow::selectionChanged()
{
    // A folder named in the box can be opened with the button too.
    const auto files = getChosenFiles();
    if (content != nullptr)
        content->okButton.setEnabled (isUsable (files) || (files.size() == 1 && files.getFirst().isDirectory()));
}

void FileChooserWindow::fileDoubleClicked (const juce::File&)
{
    confirm();
}

void FileChooserWindow::browserRootChanged (const juce::File&)
{
    // A new folder (Return in the folder box, a folder opened in the list) hands the keys back to
    // the name box, where the next thing typed belongs.
    focusNameBoxAsync();
    selectionChanged();
}

void FileChooserWindow::focusNameBoxAsync()
{
    juce::MessageManager::callAsync ([safe = SafePointer<FileChooserWindow> (this)]
    {
        if (safe != nullptr && safe->isShowing() && ! safe->folderBox->isParentOf (juce::Component::getCurrentlyFocusedComponent()))
            safe->nameBox->grabKeyboardFocus();
    });
}
} // namespace quornote
