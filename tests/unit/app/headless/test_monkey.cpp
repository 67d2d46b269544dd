// The monkey's store rules: the balance never negative, progress and ownership never
// lowered across the loads of a run, whatever else the game writes.
#include <gtest/gtest.h>

#include "app/headless/monkey.h"

namespace {

using values = std::map<std::string, std::int32_t, std::less<>>;

TEST(monkey_store_watch, progress_and_ownership_may_only_grow) {
    struct row {
        const char* name;
        values first, then;
        const char* fault;  // "" when the second store is fine
    };
    const row rows[] = {
        {"growth", {{"levels", 1}, {"cars", 1}}, {{"levels", 2}, {"cars", 3}}, ""},
        {"coins spent", {{"coins", 500}}, {{"coins", 0}}, ""},
        {"coins negative", {{"coins", 5}}, {{"coins", -1}}, "coins fell below 0"},
        {"levels lowered", {{"levels", 3}}, {{"levels", 2}}, "'levels' went down from 3 to 2"},
        {"levelss reset", {{"levelss", 4}}, {}, "'levelss' went down from 4 to 0"},
        {"cars lowered", {{"cars", 2}}, {{"cars", 1}}, "'cars' went down"},
        {"carss lowered", {{"carss", 7}}, {{"carss", 6}}, "'carss' went down"},
        {"other keys free", {{"Sound", 1}}, {{"Sound", 0}}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        headless::store_watch w;
        EXPECT_EQ(w.check(r.first), "");
        const std::string got = w.check(r.then);
        if (*r.fault == '\0')
            EXPECT_EQ(got, "");
        else
            EXPECT_NE(got.find(r.fault), std::string::npos) << got;
    }
}

TEST(monkey_store_watch, the_highest_value_seen_is_the_floor) {
    headless::store_watch w;
    EXPECT_EQ(w.check({{"levels", 5}}), "");
    EXPECT_NE(w.check({{"levels", 4}}), "");
    EXPECT_NE(w.check({{"levels", 4}}), "");  // still below 5: a fault each time
    EXPECT_EQ(w.check({{"levels", 6}}), "");
}

}  // namespace
