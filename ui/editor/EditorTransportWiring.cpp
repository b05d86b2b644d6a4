// The transport strip and the folded TRANSPORT header: what the editor restores into them,
// the callbacks it installs, and the transport readout its poll refreshes.
#include "QuorNoteEditor.h"

void QuorNoteEditor::wireTransportStrip()
{
    transportStrip.setStandalone (isStandalone());
    transportStrip.setFonts (fonts);
    transportStrip.setFollowPlayback (patternEditor.followPlayback);
    transportStrip.setRecordArmed (false);
    transportStrip.setCaptureEnabled (audioProcessor.isCaptureEnabled());
    transportStrip.setProductName (getProductName());

    patternEditor.setRecordQuantize (audioProcessor.quantizeGrid);
    settingsCache.quantizeGrid = audioProcessor.quantizeGrid;
    transportStrip.setRecordPoly (audioProcessor.recordPoly);
    transportStrip.setRecordQuantize (patternEditor.recordQuantize);
    transportStrip.setNoteRelease (audioProcessor.isMidiNoteOff());

    spaceMode = audioProcessor.getSpaceMode();
    transportStrip.setSpaceMode (spaceMode);
}

void QuorNoteEditor::wireFoldedTransport()
{
    if (isStandalone())
        foldedPlay.setTooltip ("Play / Stop\nPlays the whole song from the start; click again to stop.\n\n"
                               "Space:  plays the pattern (or cursor row) -- see the switch on the transport.\n"
                               "Stop:  click again, or press Space while it plays.");
    else
        foldedPlay.setTooltip ("Play / Stop\nAuditions the song from the start while your DAW is stopped.\n\n"
                               "Space:  starts your DAW's transport -- " + getProductName() + " follows along.\n"
                               "Tempo:  follows the host; set the BPM in your DAW.");

    foldedControls.tempoEditable = isStandalone();
}

void QuorNoteEditor::updateTransportReadout()
{
    // Shows play state, position, time, tempo, loop, meters and capture activity.
}

void QuorNoteEditor::grabLastTake (int /*target*/)
{
    // Drops the newest capture take into the grid.
}
