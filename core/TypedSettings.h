// The settings the settings page shows and changes, each read and written by its own typed call.
// The processor implements it over its settings store; the help panel's settings page holds it.
#pragma once

#include "model/Song.h"

namespace core
{

class TypedSettings
{
public:
    virtual ~TypedSettings() = default;

    virtual bool isMidiProgramChangeEnabled() const noexcept = 0;
    virtual void setMidiProgramChangeEnabled (bool) = 0;
    virtual bool isWelcomeShown() const = 0;
    virtual void setWelcomeShown (bool) = 0;
    virtual bool isHudEnabled() const noexcept = 0;
    virtual void setHudEnabled (bool) = 0;
    virtual bool isClickAuditionEnabled() const noexcept = 0;
    virtual void setClickAuditionEnabled (bool) = 0;
    virtual bool isAutoZc() const noexcept = 0;
    virtual void setAutoZc (bool) = 0;
    virtual bool getOffsetPreferOxx() const noexcept = 0;
    virtual void setOffsetPreferOxx (bool) = 0;
    virtual bool isAutoNoteOff() const noexcept = 0;
    virtual void setAutoNoteOff (bool) = 0;
    virtual bool isMidiNoteOff() const noexcept = 0;
    virtual void setMidiNoteOff (bool) = 0;
    virtual bool isChordFriendly() const noexcept = 0;
    virtual void setChordFriendly (bool) = 0;
    virtual bool getShowTooltips() const noexcept = 0;
    virtual void setShowTooltips (bool) = 0;
    virtual bool isCaptureEnabled() const noexcept = 0;
    virtual void setCaptureEnabled (bool) = 0;
    virtual bool isAutoPreviewOnClick() const = 0;
    virtual void setAutoPreviewOnClick (bool) = 0;
    virtual bool isRecordPoly() const noexcept = 0;
    virtual void setRecordPoly (bool) = 0;

    virtual int getTheme() const noexcept = 0;
    virtual void setTheme (int) = 0;
    virtual int getPageMode() const noexcept = 0;
    virtual void setPageMode (int) = 0;
    virtual int getInsertScope() const noexcept = 0;
    virtual void setInsertScope (int) = 0;
    virtual int getViewMode() const = 0;
    virtual void setViewMode (int) = 0;
    virtual int getDragOutVelocity() const = 0;
    virtual void setDragOutVelocity (int) = 0;
    virtual int getUserZoomPercent() const noexcept = 0;
    virtual void setUserZoomPercent (int) = 0;
    virtual int getCaptureSplitBars() const noexcept = 0;
    virtual void setCaptureSplitBars (int) = 0;
    virtual float getDocFontScale() const noexcept = 0;
    virtual void setDocFontScale (float) = 0;

    /** The song's playing style and output model, kept with the song rather than the session. */
    virtual ModuleStyle getModuleStyle() const noexcept = 0;
    virtual void setModuleStyle (ModuleStyle) = 0;
    virtual AmigaResampling getAmigaResampling() const noexcept = 0;
    virtual void setAmigaResampling (AmigaResampling) = 0;
};

} // namespace core
