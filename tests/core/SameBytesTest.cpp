// Two runs of bytes compared as the program compares blocks: an empty block, whose data is null,
// is the same as any other empty run and never reaches memcmp (under the sanitizers a null pointer
// handed to it ends the test).
#include "platform/SameBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace same_bytes_test
{
namespace
{
juce::MemoryBlock blockOf (const std::string& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}
} // namespace

TEST (SameBytes, BlocksAreTheSameWhenTheirBytesAreEmptyOnesIncluded)
{
    struct Case
    {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        { "", "", true },
        { "", "x", false },
        { "x", "", false },
        { "VC2!", "VC2!", true },
        { "VC2!", "VC2?", false },
        { "VC2", "VC2!", false },
        { std::string ("a\0b", 3), std::string ("a\0c", 3), false },
    };
    for (const auto& c : cases)
    {
        const auto a = blockOf (c.a), b = blockOf (c.b);
        EXPECT_EQ (platform::sameBytes (a, b), c.same) << '"' << c.a << "\" and \"" << c.b << '"';
        EXPECT_EQ (platform::sameBytes (a.getData(), a.getSize(), c.b.data(), c.b.size()), c.same) << c.a << " and " << c.b;
    }
}

TEST (SameBytes, AnEmptyBlocksNullDataIsTheSameAsAnyEmptyRun)
{
    const juce::MemoryBlock empty;
    ASSERT_EQ (empty.getData(), nullptr);
    EXPECT_TRUE (platform::sameBytes (empty, juce::MemoryBlock()));
    EXPECT_TRUE (platform::sameBytes (empty.getData(), 0, "", 0));
    EXPECT_TRUE (platform::sameBytes (nullptr, 0, nullptr, 0));
    EXPECT_FALSE (platform::sameBytes (empty.getData(), 0, "x", 1));
}
} // namespace same_bytes_test
