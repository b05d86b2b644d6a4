// Several sound files loaded as one (an import of several, a drop, a folder, the files for a slot or
// an instrument, a drop on the instrument bar): in order, beside the window one after another, and
// at the end one message that names every file that did not load, with why
// (EditorSoundFileWords.cpp). A load of one file reads it at once when its header says it decodes
// to little.
#include "QuorNoteEditor.h"

#include <algorithm>

namespace
{
const juce::String soundLoadCancelled ("The load was cancelled.");
const juce::String soundSongReplaced ("The song they were loading for was replaced.");

/** The editor's batch of that id, or the end of its list. */
template <typename Batches>
auto findSoundBatch (Batches& batches, std::uint64_t id)
{
    return std::find_if (batches.begin(), batches.end(), [id] (const auto& batch) { return batch->id == id; });
}
} // namespace

void QuorNoteEditor::SoundFileBatch::stopAt (std::size_t index, const juce::String& reason)
{
    for (next = index; next < files.size(); ++next)
        result.notLoaded.push_back ({ files[next].file.getFileName(), reason, files[next].file.getFullPathName() });
}

void QuorNoteEditor::SoundFileBatch::book (SoundFileEnd end, const quornote::SoundFileProblem& whyNot)
{
    switch (end)
    {
        case SoundFileEnd::loaded:
            ++result.loaded;
            // Read, the reader's word is the rate it held, if any.
            if (whyNot.reason.isNotEmpty())
                result.heldRates.push_back (whyNot);
            break;
        case SoundFileEnd::notLoaded:
            result.notLoaded.push_back (whyNot);
            break;
        case SoundFileEnd::kitFull:
            // A full kit ends the load, and the files after it are not listed.
            result.kitFull = true;
            next = files.size();
            break;
        case SoundFileEnd::cancelled:
        case SoundFileEnd::songReplaced:
        {
            // The user's Cancel, or another song, ends the whole load: this file and those after it.
            // A single file cancelled is what the user asked for, and needs no word.
            const bool replaced = end == SoundFileEnd::songReplaced;
            result.songReplaced = replaced;
            if (replaced || files.size() > 1)
                stopAt (next - 1, replaced ? soundSongReplaced : soundLoadCancelled);
            next = files.size();
            break;
        }
    }
}

void QuorNoteEditor::loadSoundFiles (std::vector<SoundFileAim> files, std::function<void (const SoundFilesLoaded&)> whenDone,
                                     std::vector<quornote::SoundFileProblem> notTaken)
{
    auto batch = std::make_unique<SoundFileBatch>();
    batch->id = ++soundBatchesStarted;
    // The files are meant for the song shown now, and land in no other.
    batch->song = audioProcessor.getSongIdentity();
    // An empty path names no file: it is passed over.
    files.erase (std::remove_if (files.begin(), files.end(), [] (const SoundFileAim& aim) { return aim.file == juce::File(); }),
                 files.end());
    batch->files = std::move (files);
    batch->result.notLoaded = std::move (notTaken);
    batch->whenDone = std::move (whenDone);

    const auto id = batch->id;
    soundBatches.push_back (std::move (batch));
    continueSoundFiles (id);
}

void QuorNoteEditor::continueSoundFiles (std::uint64_t batchId)
{
    const auto found = findSoundBatch (soundBatches, batchId);
    if (found == soundBatches.end() || (*found)->reading)
        return;
    auto& batch = **found;
    auto& result = batch.result;

    while (batch.next < batch.files.size())
    {
        if (audioProcessor.getSongIdentity() != batch.song)
        {
            result.songReplaced = true;
            batch.stopAt (batch.next, soundSongReplaced);
            break;
        }

        const auto aim = batch.files[batch.next];

        // A file that would make a new slot finds the kit as it is now; a full kit ends the load,
        // and the files after it are not listed.
        const auto& song = audioProcessor.getSong();
        const bool targetStands = aim.target >= 0 && aim.target < (int) song.instruments.size();
        if ((aim.mode == SampleLoadMode::append || ! targetStands) && (int) song.instruments.size() >= quornote::maxInstruments)
        {
            result.kitFull = true;
            batch.next = batch.files.size();
            break;
        }

        // Each of several files is read beside the window, one after another: the window answers
        // between them and meanwhile, and the pill shows the load with its Cancel. One file alone is
        // read at once only when its header says it decodes to little.
        const bool several = batch.files.size() > 1;
        if (several || backgroundLoader.readsInTheBackground (aim.file))
        {
            // Its turn comes when no other sound or song is being read; the loader says when.
            if (! backgroundLoader.canStart (quornote::BackgroundLoader::Kind::sound))
            {
                backgroundLoader.whenAddsMayStart ([safe = juce::Component::SafePointer<QuorNoteEditor> (this), batchId]
                {
                    if (safe != nullptr)
                        safe->continueSoundFiles (batchId);
                });
                return;
            }

            ++batch.next;
            batch.reading = true;
            const auto heard = [safe = juce::Component::SafePointer<QuorNoteEditor> (this), batchId] (SoundFileEnd end, const quornote::SoundFileProblem& whyNot)
            {
                if (safe != nullptr)
                    safe->soundFileEnded (batchId, end, whyNot);
            };
            const auto label = several ? "Loading " + aim.file.getFileName() + " (" + juce::String (batch.next) + " of "
                                             + juce::String (batch.files.size()) + ")"
                                       : juce::String();
            if (startSoundLoad (aim, heard, label))
                return;

            // Refused after all: the loader said why; the file is named with the others.
            batch.reading = false;
            result.notLoaded.push_back ({ aim.file.getFileName(), "Another load kept it waiting." });
            continue;
        }

        ++batch.next;
        core::Sample sample;
        bool unreadable = false;
        quornote::SoundFileProblem whyNot;
        if (! quornote::readSoundFile (aim.file, sample, unreadable, nullptr, &whyNot))
        {
            // What the reader passes over without a word is still a file the user chose.
            batch.book (SoundFileEnd::notLoaded, unreadable ? whyNot : quornote::passedOver (aim.file));
            continue;
        }

        batch.book (putSoundFile (aim, std::move (sample), whyNot), whyNot);
    }

    // The last file is in (or the load stopped): one message names what did not load, the caller's
    // report when it makes one. The batch leaves the list before that: what the caller does may
    // start another.
    const auto at = findSoundBatch (soundBatches, batchId);
    auto ended = std::move (*at);
    soundBatches.erase (at);
    if (ended->whenDone != nullptr)
        ended->whenDone (ended->result);
    else
        tellSoundFilesLoaded (ended->result);
}

void QuorNoteEditor::soundFileEnded (std::uint64_t batchId, SoundFileEnd end, const quornote::SoundFileProblem& whyNot)
{
    const auto found = findSoundBatch (soundBatches, batchId);
    if (found == soundBatches.end())
        return;
    auto& batch = **found;
    batch.reading = false;

    batch.book (end, whyNot);
    continueSoundFiles (batchId);
}
