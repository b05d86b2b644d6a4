// The settings as the settings page reads and writes them: every row of the settings table by
// its type, and the song's two playing settings. The processor implements it over its settings
// store and its mirrors; the help panel's settings page holds it.
#pragma once

#include "core/SettingsTable.h"
#include "model/Song.h"

#include <juce_core/juce_core.h>

namespace core
{

class TypedSettings
{
public:
    virtual ~TypedSettings() = default;

    /** A setting as its row of the table limits it (a flag, a whole number, a real number). */
    virtual bool flag (Setting) const noexcept = 0;
    virtual int whole (Setting) const noexcept = 0;
    virtual float real (Setting) const noexcept = 0;
    virtual juce::String text (Setting) const = 0;

    /** Stores a setting within its row's limits; its mirror and, when the audio thread reads it,
        the live block's copy follow. */
    virtual void setFlag (Setting, bool) = 0;
    virtual void setWhole (Setting, int) = 0;
    virtual void setReal (Setting, float) = 0;
    virtual void setText (Setting, const juce::String&) = 0;

    /** The song's playing style and output model, kept with the song rather than the session. */
    virtual ModuleStyle getModuleStyle() const noexcept = 0;
    virtual void setModuleStyle (ModuleStyle) = 0;
    virtual AmigaResampling getAmigaResampling() const noexcept = 0;
    virtual void setAmigaResampling (AmigaResampling) = 0;
};

} // namespace core
