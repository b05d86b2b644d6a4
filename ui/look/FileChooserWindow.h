// Every file chooser the program opens passes through launchFileChooser: the system's own chooser
// where it has one, else a FileChooserWindow, a window of its own that owns itself while open.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quornote
{
/** What a file chooser is asked. `flags` are the framework's browser flags; `onResult` gets the
    chosen files, none when the user cancelled. */
struct FileChooserRequest
{
    juce::String title;
    juce::File initialLocation;
    juce::String filter;
    int flags = 0;
    std::function<void (const juce::Array<juce::File>&)> onResult;

    /** A save chooser's: the file a save of the chosen name writes (the name given the format's
        extension, say). The chooser asks before replacing that file, not the one named, and
        answers with it. None: the file named is the one written. */
    std::function<juce::File (const juce::File&)> fileToWrite = {};

    /** A save chooser's: why a file cannot be written where it is named (it is a device, say), or
        empty. The chooser says so, of the name and of the file to write, before it asks anything,
        and stays open. */
    std::function<juce::String (const juce::File&)> whyNotWritable = {};
};

/** Shows the request's chooser for the window that holds `owner` (null: for no window) and returns
    at once; the answer comes later through `onResult`. */
void launchFileChooser (FileChooserRequest request, juce::Component* owner);

/** The chooser shown where the system offers none: a folder box, the file list, a file-name box
    and Open (or Save) and Cancel, in a window that stays in front of its owner's. The file-name box
    holds the keys from the start: a name or a whole path typed there is taken as it stands, even
    where several files may be picked from the list; Return there opens a folder or chooses the file. */
class FileChooserWindow : public juce::DocumentWindow,
                          private juce::FileBrowserListener
{
public:
    FileChooserWindow (FileChooserRequest request, juce::Component* owner);
    ~FileChooserWindow() override;

    /** Shows the window in front of its owner, modal; it deletes itself once answered. */
    void launch();

    /** The files the chooser would answer now: what the name box names, or the list's selection
        while the box shows that selection. Empty when nothing is named. */
    juce::Array<juce::File> getChosenFiles() const;

    /** Answers with the chosen files when they can be used (an open chooser's files exist, or are
        links that lead nowhere, which their reader refuses; a save chooser's folder exists, what it
        would write can be written and, when asked to, the user agreed to replace it). */
    void confirm();

    juce::TextEditor& getNameBox() const noexcept { return *nameBox; }
    juce::ComboBox& getFolderBox() const noexcept { return *folderBox; }
    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }

    void closeButtonPressed() override;
    void focusGained (FocusChangeType) override;

private:
    class Content;

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;

    void finish (juce::Array<juce::File> files);
    void askToReplace (const juce::File& file);
    void tellWhyNot (const juce::String& why);
    void askForNewFolder();
    void focusNameBoxAsync();
    bool isUsable (const juce::Array<juce::File>& files) const;

    FileChooserRequest request;
    juce::Component::SafePointer<juce::Component> owner;
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextEditor* nameBox = nullptr;
    juce::ComboBox* folderBox = nullptr;
    juce::DirectoryContentsDisplayComponent* list = nullptr;
    std::unique_ptr<Content> content;
    std::shared_ptr<juce::Array<juce::File>> answer = std::make_shared<juce::Array<juce::File>>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserWindow)
};
} // namespace quornote
