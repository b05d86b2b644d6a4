// The base of every undoable edit, and MacroCommand, which groups edits into one undo
// step. Commands are owned by the UndoHistory once performed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace commands
{

/** What the user interface selects after an undo or redo; -1 means "no change". */
struct EditLocus
{
    std::int32_t instrument = -1;
    std::int32_t b = -1;
    std::int32_t c = -1;
    std::int32_t d = -1;

    bool operator== (const EditLocus&) const = default;
};

class Command
{
public:
    virtual ~Command() = default;

    /** Applies the edit. Must be callable again after undo() (that is how redo works). */
    virtual void perform() = 0;
    virtual void undo() = 0;

    /** Memory held by the command that counts against the undo budget. */
    virtual std::uint64_t getSizeInBytes() const { return 0; }
    virtual EditLocus getLocus() const { return {}; }

    /** Shown after "Undid: " and "Redid: " and in the undo/redo tooltips. */
    virtual std::string getName() const = 0;

    /** Why the last perform() left the song as it was instead of breaking one of the song's
        limits (a pattern longer than the file can hold, say); empty when it did its edit. */
    virtual std::string getRefusal() const { return {}; }
};

class MacroCommand : public Command
{
public:
    explicit MacroCommand (std::string macroName) : name (std::move (macroName)) {}

    /** Appends a child; adding does not perform it. */
    void add (std::unique_ptr<Command> child)
    {
        if (child != nullptr)
            children.push_back (std::move (child));
    }

    bool isEmpty() const noexcept { return children.empty(); }

    /** A child that refuses undoes the children before it, so the group changes all or nothing. */
    void perform() override
    {
        refusal.clear();
        for (size_t i = 0; i < children.size(); ++i)
        {
            children[i]->perform();
            refusal = children[i]->getRefusal();
            if (! refusal.empty())
            {
                while (i > 0)
                    children[--i]->undo();
                return;
            }
        }
    }

    void undo() override
    {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            (*it)->undo();
    }

    std::string getName() const override { return name; }
    std::string getRefusal() const override { return refusal; }

private:
    std::vector<std::unique_ptr<Command>> children;
    std::string name;
    std::string refusal;
};

/** An edit that can only be built once the commands before it in its macro have run: cells
    written into lanes a command before it grows. It is built the first time it is performed,
    over the song as they left it, and kept for redo. */
class BuiltWhenPerformedCommand : public Command
{
public:
    using Builder = std::function<std::unique_ptr<Command>()>;

    BuiltWhenPerformedCommand (Builder buildEdit, std::string editName)
        : build (std::move (buildEdit)), name (std::move (editName)) {}

    void perform() override
    {
        if (edit == nullptr && build != nullptr)
        {
            edit = build();
            build = nullptr;
        }
        if (edit != nullptr)
            edit->perform();
    }

    void undo() override
    {
        if (edit != nullptr)
            edit->undo();
    }

    std::uint64_t getSizeInBytes() const override { return edit != nullptr ? edit->getSizeInBytes() : 0; }
    std::string getName() const override { return name; }
    std::string getRefusal() const override { return edit != nullptr ? edit->getRefusal() : std::string(); }

private:
    Builder build;
    std::unique_ptr<Command> edit;
    std::string name;
};

} // namespace commands
