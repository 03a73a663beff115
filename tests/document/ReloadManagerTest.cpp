// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "document/KDReloadManager.h"
#include "platform/VTMemorySettingsStore.h"

namespace vantrel::test {
namespace {

// The settings group that KDReloadManager uses when no group name is given; the tests read it
// straight from the store.
const std::string kKey = "Closed Files";

// Both ends are included: paths(1, 3) gives "/p/1.vtx", "/p/2.vtx" and "/p/3.vtx".
std::vector<std::string> paths(int from, int to) {
    std::vector<std::string> result;
    for (int i = from; i <= to; ++i) result.push_back("/p/" + std::to_string(i) + ".vtx");
    return result;
}

TEST(ReloadManager, NewestFirstNoDuplicatesAtMostTen) {
    VTMemorySettingsStore store;
    KDReloadManager list(store);
    // An empty path is never added.
    list.Add("");
    EXPECT_TRUE(list.Entries().empty());
    for (const std::string& p : paths(1, 3)) list.Add(p);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/p/3.vtx", "/p/2.vtx", "/p/1.vtx"}));

    // Already at the top, or further down: moved to the top, never twice.
    list.Add("/p/3.vtx");
    list.Add("/p/1.vtx");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/p/1.vtx", "/p/3.vtx", "/p/2.vtx"}));
    // Compared exactly.
    list.Add("/P/1.vtx");
    EXPECT_EQ(list.Entries().size(), 4u);

    // A separate group, so this list shares no entries with the one above.
    KDReloadManager ten(store, "Other");
    for (const std::string& p : paths(1, 10)) ten.Add(p);
    ASSERT_EQ(ten.Entries().size(), 10u);
    // Adding an eleventh path drops the last entry: after adding 1 to 11, "/p/1.vtx" is gone and
    // "/p/2.vtx" is last.
    ten.Add("/p/11.vtx");  // the eleventh drops the oldest
    ASSERT_EQ(ten.Entries().size(), 10u);
    EXPECT_EQ(ten.Entries().front(), "/p/11.vtx");
    EXPECT_EQ(ten.Entries().back(), "/p/2.vtx");
    ten.Add("/p/5.vtx");  // a path in the full list moves without dropping anything
    EXPECT_EQ(ten.Entries().size(), 10u);
    EXPECT_EQ(ten.Entries().back(), "/p/2.vtx");
}

// The list is written when the manager goes out of scope. File_0 to File_9 hold the newest ten, i
// from 0 to 9 giving /p/12.vtx down to /p/3.vtx, and 11 and 12 paths leave no File_10.
TEST(ReloadManager, StoredAsFileValuesAndLoadedBack) {
    VTMemorySettingsStore store;
    {
        KDReloadManager list(store);
        for (const std::string& p : paths(1, 12)) list.Add(p);
    }
    ASSERT_TRUE(store.keyExists(kKey));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(store.readString(kKey, "File_" + std::to_string(i)),
                  "/p/" + std::to_string(12 - i) + ".vtx");
    EXPECT_FALSE(store.valueExists(kKey, "File_10"));

    KDReloadManager again(store);
    EXPECT_EQ(again.Entries().front(), "/p/12.vtx");
    EXPECT_EQ(again.Entries().size(), 10u);
}

TEST(ReloadManager, ShorterListDeletesTheValuesItNoLongerHas) {
    // A hand-edited group with one path many times loads it once.
    VTMemorySettingsStore small;
    small.writeString(kKey, "File_0", "/a");
    small.writeString(kKey, "File_1", "/b");
    for (int i = 2; i < 10; ++i) small.writeString(kKey, "File_" + std::to_string(i), "/stale");
    {
        KDReloadManager list(small);
        // "/a", "/b" and eight copies of "/stale" load as three entries, since duplicates are
        // dropped.
        ASSERT_EQ(list.Entries().size(), 3u);  // "/stale" only once
    }
    VTMemorySettingsStore two;
    {
        KDReloadManager list(two);
        list.Add("/x");
        list.Add("/y");
    }
    two.writeString(kKey, "File_5", "/leftover");
    {
        KDReloadManager list(two);
        // The gap before File_5 is skipped, so "/leftover" is read as the third entry. Store then
        // writes it at File_2 and deletes File_5.
        EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/y", "/x", "/leftover"}));
        list.Store();
    }
    EXPECT_EQ(two.readString(kKey, "File_2"), "/leftover");
    EXPECT_FALSE(two.valueExists(kKey, "File_5"));
}

TEST(ReloadManager, MissingIndicesAndOtherValuesAreSkipped) {
    VTMemorySettingsStore store;
    store.writeString(kKey, "File_0", "/zero");
    store.writeString(kKey, "File_3", "/three");
    store.writeInteger(kKey, "File_4", 7);  // not a string
    store.writeString(kKey, "File_5", "");  // nothing to reopen
    store.writeString(kKey, "File_9", "/nine");
    store.writeString(kKey, "File_10", "/ten");  // beyond the list
    KDReloadManager list(store);
    // Only File_0 to File_9 are read. Gaps, values that are not strings and empty strings are
    // passed over, so three paths remain.
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/zero", "/three", "/nine"}));
}

TEST(ReloadManager, NoGroupGivesAnEmptyListAndCreatesNothingUntilStored) {
    VTMemorySettingsStore store;
    {
        KDReloadManager list(store);
        EXPECT_TRUE(list.Entries().empty());
        EXPECT_FALSE(store.keyExists(kKey));
    }
    // Reading creates no group, but storing on destruction creates an empty one.
    EXPECT_TRUE(store.keyExists(kKey));
    EXPECT_TRUE(store.valueNames(kKey).empty());
}

TEST(ReloadManager, MenuItems) {
    VTMemorySettingsStore store;
    KDReloadManager list(store);
    EXPECT_TRUE(list.BuildMenuItems().empty());
    list.Add("/p/rock & roll.vtx");
    list.Add("/p/drone.vtx");
    const auto items = list.BuildMenuItems();
    ASSERT_EQ(items.size(), 2u);
    // Each caption is "&" with the index from 0, a space and the path. An & in the path is doubled
    // in the caption, while the item's path keeps it single.
    EXPECT_EQ(items[0].caption, "&0 /p/drone.vtx");
    EXPECT_EQ(items[0].path, "/p/drone.vtx");
    EXPECT_EQ(items[1].caption, "&1 /p/rock && roll.vtx");
    EXPECT_EQ(items[1].path, "/p/rock & roll.vtx");
}

}  // namespace
}  // namespace vantrel::test
