// An undoable change of the rhythm generator's setting: hands the state before or after
// to a function that stores it. Owned by the undo history once performed.
#pragma once

#include "edits/Command.h"
#include "model/RhythmState.h"

#include <functional>

namespace quornote
{

class SetRhythmDialCommand : public commands::Command
{
public:
    using ApplyFunction = std::function<void (const RhythmState&)>;

    SetRhythmDialCommand (ApplyFunction applyFunction, const RhythmState& before, const RhythmState& after, std::string commandName)
        : apply (std::move (applyFunction)), stateBefore (before), stateAfter (after), name (std::move (commandName))
    {
    }

    void perform() override
    {
        if (apply)
            apply (stateAfter);
    }

    void undo() override
    {
        if (apply)
            apply (stateBefore);
    }

    std::string getName() const override { return name; }

private:
    ApplyFunction apply;
    RhythmState stateBefore;
    RhythmState stateAfter;
    std::string name;
};

} // namespace quornote
