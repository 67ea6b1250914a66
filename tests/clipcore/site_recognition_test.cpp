/*
 * Tests GetVideoWebType, which maps an address to site numbers 0 through 5 and gives 6 for
 * unknown, empty or null input. Also tests that NewUrlNode builds linkable nodes that FreeUrlList
 * accepts.
 */
#include "clipcore/site_recognition.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GetVideoWebType, GivesTheNumberOfTheFirstMarkerInTableOrder) {
    const std::pair<const char*, unsigned> cases[] = {
        {"http://www.youtube.com/watch?v=abc", 0},
        {"http://www.dailymotion.com/video/x1", 1},
        {"http://www.metacafe.com/watch/123/clip/", 2},
        {"http://vimeo.com/12345", 3},
        {"https://player.vimeo.com/video/1", 3},
        {"http://www.break.com/video/clip-1", 4},
        {"http://on.aol.com/video/clip-518", 5},
        {"http://example.com/watch?v=1", 6},
        {"", 6},
        // An address holding two markers belongs to the earlier one.
        {"http://on.aol.com/video/?u=http://www.youtube.com/watch", 0},
        {"http://vimeo.com/1?from=www.metacafe.com", 2},
        {"http://www.break.com/?aol.com/video", 4},
        // Markers are plain, case-sensitive text.
        {"http://WWW.YOUTUBE.COM/watch?v=abc", 6},
        {"http://Vimeo.com/1", 6},
        {"http://youtube.com/watch?v=abc", 6},
        {"http://aol.com/videos", 5},
        {"http://aol.com/Video", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(GetVideoWebType(c.first), c.second) << c.first;
    // A null address is treated like any unknown one.
    EXPECT_EQ(GetVideoWebType(nullptr), 6u);
}

TEST(FreeUrlList, AcceptsNullAndFreesEveryNodeOfAList) {
    EXPECT_EQ(FreeUrlList(nullptr), 0);

    // A fresh node has a null next and reserved set to 0. Null format and extension stay null
    // rather than becoming empty strings.
    ClipcoreUrl* head = NewUrlNode("http://a/1", "640x360 mp4", ".mp4", "Title");
    ASSERT_NE(head, nullptr);
    head->next = NewUrlNode("http://a/2", nullptr, nullptr, "Title");
    ASSERT_NE(head->next, nullptr);
    head->next->next = NewUrlNode("http://a/3", "flv", ".flv", "Title");
    EXPECT_EQ(head->next->format, nullptr);
    EXPECT_EQ(head->next->extension, nullptr);
    EXPECT_EQ(head->next->reserved, 0);
    EXPECT_STREQ(head->format, "640x360 mp4");
    EXPECT_EQ(head->next->next->next, nullptr);
    // FreeUrlList returns 0 both for null and for this three-node chain.
    EXPECT_EQ(FreeUrlList(head), 0);
}

}  // namespace
