// The fixed commands of the command catalogue, one registration function per group in
// catalogue order. The groups are filled with the catalogue's commands; until then they add none.
#include "QuorNoteEditor.h"

void QuorNoteEditor::registerFileEditViewCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerTransportSettingsCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerRhythmStepsCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerArrangementCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerSampleEditingCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerSamplePreviewTuneLoopCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerKeyzoneSamplerViewCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerInstrumentPlaybackCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerCaptureRecordingCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerPatternEditingFileCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerRecentTextSizeSoundCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerPanicTempoVolumeCommands (quornote::CatalogueBuilder&) {}
void QuorNoteEditor::registerPatternViewTrackBookmarkCommands (quornote::CatalogueBuilder&) {}
