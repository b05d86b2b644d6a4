// Several sound files loaded as one (an import of several, a drop, a folder, the files for a slot or
// an instrument): in order, small ones at once and large ones beside the window one after another,
// and at the end one message that names every file that did not load, with why
// (EditorSoundFileWords.cpp).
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
        if (const auto& file = files[next].file; file != juce::File())
            result.notLoaded.push_back ({ file.getFileName(), reason });
}

void QuorNoteEditor::loadSoundFiles (std::vector<SoundFileAim> files, std::function<void (const SoundFilesLoaded&)> whenDone,
                                     std::vector<quornote::SoundFileProblem> notTaken)
{
    auto batch = std::make_unique<SoundFileBatch>();
    batch->id = ++soundBatchesStarted;
    // The files are meant for the song shown now, and land in no other.
    batch->song = audioProcessor.getSongIdentity();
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
        if (aim.file == juce::File())
        {
            ++batch.next;
            continue;
        }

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

        if (backgroundLoader.readsInTheBackground (aim.file))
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
            if (startSoundLoad (aim, [safe = juce::Component::SafePointer<QuorNoteEditor> (this), batchId] (SoundFileEnd end, const quornote::SoundFileProblem& whyNot)
                {
                    if (safe != nullptr)
                        safe->soundFileEnded (batchId, end, whyNot);
                }))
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
            if (! unreadable)
                whyNot = { aim.file.getFileName(), aim.file.exists() ? "It holds no audio." : "It is no longer there." };
            result.notLoaded.push_back (whyNot);
            continue;
        }

        const auto end = putSoundFile (aim, std::move (sample), whyNot);
        if (end == SoundFileEnd::loaded)
        {
            ++result.loaded;
            // Read, the reader's word is the rate it held, if any.
            if (whyNot.reason.isNotEmpty())
                result.heldRates.push_back (whyNot);
        }
        else if (end == SoundFileEnd::kitFull)
        {
            result.kitFull = true;
            break;
        }
        else
        {
            result.notLoaded.push_back (whyNot);
        }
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

    auto& result = batch.result;
    switch (end)
    {
        case SoundFileEnd::loaded:
            ++result.loaded;
            if (whyNot.reason.isNotEmpty())
                result.heldRates.push_back (whyNot);
            break;
        case SoundFileEnd::notLoaded:
            result.notLoaded.push_back (whyNot);
            break;
        case SoundFileEnd::kitFull:
            result.kitFull = true;
            batch.next = batch.files.size();
            break;
        case SoundFileEnd::cancelled:
        case SoundFileEnd::songReplaced:
        {
            // The user's Cancel, or another song, ends the whole load: this file and those after it.
            // A single file cancelled is what the user asked for, and needs no word.
            const bool replaced = end == SoundFileEnd::songReplaced;
            result.songReplaced = replaced;
            if (replaced || batch.files.size() > 1)
                batch.stopAt (batch.next - 1, replaced ? soundSongReplaced : soundLoadCancelled);
            batch.next = batch.files.size();
            break;
        }
    }
    continueSoundFiles (batchId);
}
