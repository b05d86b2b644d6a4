/*
 * Pins down how the undo history moves commands between an undo and a redo stack and drops the
 * oldest when a count or a byte budget is exceeded. Stub commands write to a shared log, so the
 * order of performs and undos can be compared as a list of strings. Other tests cover refusal, by
 * the command itself or by the owner's checkSong hook, the onChange notice, and the state value
 * that tells a remembered song from a changed one. The last two group commands in a macro that
 * performs and undoes as one entry.
 */
#include "edits/UndoHistory.h"

#include <gtest/gtest.h>

namespace undo_history_test
{
using commands::Command;
using commands::MacroCommand;
using commands::UndoHistory;

namespace
{
/** Appends its tag to a shared log on perform and "-tag" on undo. */
struct LoggingCommand : Command
{
    // The log and the counter are borrowed and must outlive the command; a null counter turns the
    // counting off.
    LoggingCommand (std::vector<std::string>& l, std::string t, std::uint64_t bytes = 0, int* destroyed = nullptr)
        : log (l), tag (std::move (t)), size (bytes), destroyCount (destroyed) {}
    ~LoggingCommand() override { if (destroyCount != nullptr) ++*destroyCount; }

    void perform() override { log.push_back (tag); }
    void undo() override { log.push_back ("-" + tag); }
    std::uint64_t getSizeInBytes() const override { return size; }
    // Instrument 3 shows that the locus came from the command, since an empty history reports -1
    // in each field.
    commands::EditLocus getLocus() const override { return { 3, -1, -1, -1 }; }
    std::string getName() const override { return "Edit " + tag; }

    std::vector<std::string>& log;
    std::string tag;
    std::uint64_t size;
    int* destroyCount;
};

/** Changes nothing and says so. */
struct RefusingCommand : Command
{
    void perform() override {}
    void undo() override {}
    std::string getName() const override { return "Refuser"; }
    // A non-empty text here makes the history drop the command after perform; commands without
    // this override are recorded.
    std::string getRefusal() const override { return "No."; }
};
} // namespace

TEST (UndoHistory, PerformUndoRedoMoveTheSameCommand)
{
    std::vector<std::string> log;
    UndoHistory history;
    auto owned = std::make_unique<LoggingCommand> (log, "a");
    // Kept to look at the command once the history owns it; valid as long as the history holds the
    // entry.
    auto* raw = owned.get();

    history.perform (std::move (owned));
    EXPECT_EQ (history.getUndoName(), "Edit a");
    EXPECT_EQ (history.getUndoLocus().instrument, 3);
    history.undo();
    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.getRedoName(), "Edit a");
    history.redo();
    EXPECT_EQ (log, (std::vector<std::string> { "a", "-a", "a" }));
    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    EXPECT_EQ (raw->tag, "a"); // still the very object that was undone
}

// Undo and redo on an empty history are no-ops, so a caller need not ask canUndo or canRedo first.
TEST (UndoHistory, EmptyStacksDoNothingAndReportNothing)
{
    UndoHistory history;
    history.undo();
    history.redo();
    EXPECT_EQ (history.getUndoName(), "");
    EXPECT_EQ (history.getRedoName(), "");
    EXPECT_EQ (history.getUndoLocus(), (commands::EditLocus { -1, -1, -1, -1 }));
    EXPECT_EQ (history.getRedoLocus(), (commands::EditLocus { -1, -1, -1, -1 }));
}

// Redoing a on a song that now holds b would apply it to a state it was not made for, so the new
// edit discards it.
TEST (UndoHistory, NewEditClearsTheRedoStack)
{
    std::vector<std::string> log;
    UndoHistory history;
    history.perform (std::make_unique<LoggingCommand> (log, "a"));
    history.undo();
    ASSERT_TRUE (history.canRedo());
    history.perform (std::make_unique<LoggingCommand> (log, "b"));
    EXPECT_FALSE (history.canRedo());
}

TEST (UndoHistory, KeepsAtMostTwoHundredEntriesDroppingTheOldest)
{
    std::vector<std::string> log;
    // Declared before the history: the commands still held there count themselves here when the
    // history is destroyed at the end of the test.
    int destroyed = 0;
    UndoHistory history;
    // The 201st perform exceeds the limit of 200 and destroys command 0. The 200 undos below then
    // end with command 1, whose log line is its tag with a minus in front.
    for (int i = 0; i < 201; ++i)
        history.perform (std::make_unique<LoggingCommand> (log, std::to_string (i), 0, &destroyed));

    EXPECT_EQ (history.getNumUndoEntries(), 200u);
    EXPECT_EQ (destroyed, 1);
    for (int i = 0; i < 200; ++i)
        history.undo();
    EXPECT_EQ (log.back(), "-1"); // command 0 is gone
}

// The state value changes with an edit and comes back when undo or redo returns to the same point.
// An owner can keep the value from one moment and compare it later to see whether the song
// differs.
TEST (UndoHistory, NamesEachStateOfTheSongOnce)
{
    std::vector<std::string> log;
    UndoHistory history;
    const auto edit = [&] (const char* tag) { history.perform (std::make_unique<LoggingCommand> (log, tag)); };
    auto saved = history.getSongState();

    edit ("a");
    EXPECT_NE (history.getSongState(), saved);
    history.undo();
    EXPECT_EQ (history.getSongState(), saved);          // undone back to the remembered song

    history.redo();
    saved = history.getSongState();
    edit ("b");
    history.undo();
    history.undo();
    EXPECT_NE (history.getSongState(), saved);          // below it
    history.redo();
    EXPECT_EQ (history.getSongState(), saved);

    // An edit made after undoing past it leaves the remembered song behind for good.
    history.undo();
    // This edit discards the redo stack, and with it the way back to the remembered state. After d
    // the undo stack is one entry deep, just as it was when the state was remembered, so a state
    // value built from the depth alone would wrongly match.
    edit ("c");
    history.undo();
    EXPECT_NE (history.getSongState(), saved);
    edit ("d");
    EXPECT_NE (history.getSongState(), saved);

    saved = history.getSongState();
    history.clear();
    EXPECT_NE (history.getSongState(), saved);          // a cleared history is some other song
}

// After 201 performs and 200 undos the undo stack is empty, as it was at the start, but the song
// is not the same. An empty stack alone must not be taken for the starting state.
TEST (UndoHistory, AnEditDroppedOffTheBottomStillCountsAsAChange)
{
    std::vector<std::string> log;
    UndoHistory history;
    const auto start = history.getSongState();
    for (int i = 0; i < 201; ++i)
        history.perform (std::make_unique<LoggingCommand> (log, std::to_string (i)));
    for (int i = 0; i < 200; ++i)
        history.undo();

    ASSERT_FALSE (history.canUndo());
    EXPECT_NE (history.getSongState(), start);          // command 0 is still in the song
}

TEST (UndoHistory, ByteBudgetTrimsOldestButKeepsTheNewest)
{
    std::vector<std::string> log;
    UndoHistory history (100);
    // With a budget of 100, the second 60 brings the total to 120 and pushes out the first; the
    // third does the same to the second.
    for (int i = 0; i < 3; ++i)
        history.perform (std::make_unique<LoggingCommand> (log, "s" + std::to_string (i), 60));
    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    EXPECT_EQ (history.getUndoName(), "Edit s2");

    // 500 is over the budget by itself. The newest entry stays all the same, so the total can
    // exceed the budget.
    history.perform (std::make_unique<LoggingCommand> (log, "huge", 500));
    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    EXPECT_EQ (history.getUndoName(), "Edit huge");
    EXPECT_EQ (history.getTotalSize(), 500u);
}

TEST (UndoHistory, RunningTotalFollowsEveryMoveAndAsksEachSizeOncePerMove)
{
    struct SizedCommand : Command
    {
        SizedCommand (std::uint64_t b, int& a) : bytes (b), asked (a) {}
        void perform() override {}
        void undo() override {}
        // The counter is a reference member, so this const method can still raise it.
        std::uint64_t getSizeInBytes() const override { ++asked; return bytes; }
        std::string getName() const override { return "Sized"; }
        std::uint64_t bytes;
        int& asked;
    };

    int asked = 0;
    UndoHistory history (1000);
    for (std::uint64_t size : { 100u, 200u, 300u })
        history.perform (std::make_unique<SizedCommand> (size, asked));
    EXPECT_EQ (history.getTotalSize(), 600u);
    EXPECT_EQ (asked, 3);   // not summed again over every entry on each perform

    history.undo();
    EXPECT_EQ (history.getTotalSize(), 600u);   // the redo stack counts too
    // The total is 600 less the discarded 300 plus the new 50.
    history.perform (std::make_unique<SizedCommand> (50u, asked));
    EXPECT_EQ (history.getTotalSize(), 350u);   // the undone 300 went with the redo stack

    // 350 + 960 is 1310, over the budget of 1000. Dropping 100 and 200 still leaves 1010, so the
    // 50 has to go as well.
    history.perform (std::make_unique<SizedCommand> (960u, asked));
    EXPECT_EQ (history.getNumUndoEntries(), 1u);   // the budget dropped everything older
    EXPECT_EQ (history.getTotalSize(), 960u);

    history.clear();
    EXPECT_EQ (history.getTotalSize(), 0u);
}

TEST (UndoHistory, ARefusedCommandIsNotRecordedAndSaysWhy)
{
    struct RefusingCommand : Command
    {
        // The reason is set during perform, so the history can learn of the refusal only by asking
        // afterwards. This local type hides the one of the same name above.
        void perform() override { refused = "Too long."; }
        void undo() override {}
        std::string getName() const override { return "Refuser"; }
        std::string getRefusal() const override { return refused; }
        std::string refused;
    };

    std::vector<std::string> log;
    UndoHistory history;
    history.perform (std::make_unique<LoggingCommand> (log, "a"));
    history.perform (std::make_unique<LoggingCommand> (log, "b"));
    // Leaves a on the undo stack and b on the redo stack, so a refused edit that disturbed either
    // would show.
    history.undo();

    EXPECT_FALSE (history.perform (std::make_unique<RefusingCommand>()));
    EXPECT_EQ (history.getRefusal(), "Too long.");
    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    EXPECT_EQ (history.getUndoName(), "Edit a");
    EXPECT_EQ (history.getRedoName(), "Edit b");   // a refused edit leaves redo alone too

    EXPECT_TRUE (history.perform (std::make_unique<LoggingCommand> (log, "c")));
    EXPECT_EQ (history.getRefusal(), "");
}

TEST (UndoHistory, AnEditTheSongCheckRefusesIsUndoneAndNotRecorded)
{
    std::vector<std::string> log;
    UndoHistory history;
    int changes = 0;
    history.onChange = [&changes] { ++changes; };
    std::vector<std::string> checkedAfter;
    // Runs after an edit has been performed, which is why the last log line is that edit's tag. A
    // non-empty answer refuses the edit: the history undoes it, keeps the text as its refusal and
    // does not call onChange.
    history.checkSong = [&log, &checkedAfter]
    {
        checkedAfter.push_back (log.back());
        return log.back() == "big" ? std::string ("The song would have too much.") : std::string();
    };

    EXPECT_TRUE (history.perform (std::make_unique<LoggingCommand> (log, "a")));
    EXPECT_FALSE (history.perform (std::make_unique<LoggingCommand> (log, "big")));
    EXPECT_EQ (history.getRefusal(), "The song would have too much.");
    EXPECT_EQ (log, (std::vector<std::string> { "a", "big", "-big" }));
    EXPECT_EQ (history.getNumUndoEntries(), 1u);
    EXPECT_EQ (history.getUndoName(), "Edit a");
    EXPECT_EQ (changes, 1);

    // In a run, the refused edit goes and the run keeps what it had.
    EXPECT_TRUE (history.performInRun (std::make_unique<LoggingCommand> (log, "r1"), "Take"));
    EXPECT_FALSE (history.performInRun (std::make_unique<LoggingCommand> (log, "big"), "Take"));
    EXPECT_TRUE (history.performInRun (std::make_unique<LoggingCommand> (log, "r2"), "Take"));
    // The two entries are a and the run: r1 and r2 share one entry, and a single undo takes them
    // back, r2 first.
    EXPECT_EQ (history.getNumUndoEntries(), 2u);
    history.undo();
    EXPECT_EQ (log, (std::vector<std::string> { "a", "big", "-big", "r1", "big", "-big", "r2", "-r2", "-r1" }));

    // Undo and redo go back to songs that were asked about: they are not asked again.
    const auto asked = checkedAfter.size();
    history.redo();
    EXPECT_EQ (checkedAfter.size(), asked);
}

// The count goes up when an entry is recorded, undone or redone. It stays put on empty stacks, on
// a refusal and on clear, so an owner that clears the history has to refresh by itself.
TEST (UndoHistory, TellsItsOwnerOfEveryRecordedEditUndoAndRedo)
{
    std::vector<std::string> log;
    UndoHistory history;
    int changes = 0;
    history.onChange = [&] { ++changes; };

    history.undo();
    history.redo();
    EXPECT_EQ (changes, 0);   // nothing moved

    history.perform (std::make_unique<LoggingCommand> (log, "a"));
    EXPECT_EQ (changes, 1);
    history.perform (std::make_unique<RefusingCommand>());
    EXPECT_EQ (changes, 1);   // a refusal changed nothing
    history.undo();
    EXPECT_EQ (changes, 2);
    history.redo();
    EXPECT_EQ (changes, 3);
    history.clear();          // a new song installs without an edit
    EXPECT_EQ (changes, 3);
}

// The refusal stops the macro before C, and A and B are undone in reverse, so the song is left as
// it was. The child's reason becomes the history's refusal.
TEST (MacroCommand, AChildThatRefusesUndoesTheChildrenBeforeIt)
{
    std::vector<std::string> log;
    auto macro = std::make_unique<MacroCommand> ("Group");
    macro->add (std::make_unique<LoggingCommand> (log, "A"));
    macro->add (std::make_unique<LoggingCommand> (log, "B"));
    macro->add (std::make_unique<RefusingCommand>());
    macro->add (std::make_unique<LoggingCommand> (log, "C"));

    UndoHistory history;
    EXPECT_FALSE (history.perform (std::move (macro)));
    EXPECT_EQ (log, (std::vector<std::string> { "A", "B", "-B", "-A" }));
    EXPECT_EQ (history.getRefusal(), "No.");
    EXPECT_FALSE (history.canUndo());
}

// Adding a child does not perform it; that waits for the macro's own perform. The children report
// 1000 bytes apiece but the macro reports 0, so their sizes do not reach the undo budget.
TEST (MacroCommand, PerformsInOrderUndoesInReverseAndCountsNoBytes)
{
    std::vector<std::string> log;
    auto macro = std::make_unique<MacroCommand> ("Stamp rhythm");
    for (auto tag : { "A", "B", "C" })
        macro->add (std::make_unique<LoggingCommand> (log, tag, 1000));
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (macro->getSizeInBytes(), 0u);

    UndoHistory history;
    history.perform (std::move (macro));
    history.undo();
    EXPECT_EQ (log, (std::vector<std::string> { "A", "B", "C", "-C", "-B", "-A" }));
    EXPECT_EQ (history.getRedoName(), "Stamp rhythm");
}
} // namespace undo_history_test
