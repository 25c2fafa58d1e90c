/*
 * Runs a table of write-failure reasons through sentenceEnd: outer whitespace goes, a full stop is
 * added unless the text already ends in '.', '?' or '!', and blank input gives a stock sentence.
 */
#include "store/StorageText.h"

#include <gtest/gtest.h>

TEST(StorageText, ReasonsEndAsOneSentence)
{
    const struct {
        const char *reason;
        const char *sentence;
    } cases[] = {
        {"Permission denied", "Permission denied."},
        {"  No space left on device \n", "No space left on device."},
        {"already a sentence.", "already a sentence."},
        {"really?", "really?"},
        {"stop!", "stop!"},
        {"", "the file could not be written."},
        {" \t", "the file could not be written."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bw::sentenceEnd(QString::fromUtf8(c.reason)), QString::fromUtf8(c.sentence)) << c.reason;
}
