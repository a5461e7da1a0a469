// After the tests have run, not one dc, bitmap or palette may be left alive.
#include <gtest/gtest.h>

#include "gdi/gdi.h"

namespace {

class NoObjectLeftBehind : public testing::Environment {
public:
    void TearDown() override {
        const gdi::LiveObjects live = gdi::CountLiveObjects();
        EXPECT_EQ(live.deviceContexts, 0);
        EXPECT_EQ(live.bitmaps, 0);
        EXPECT_EQ(live.palettes, 0);
    }
};

[[maybe_unused]] testing::Environment* const registered =
    testing::AddGlobalTestEnvironment(new NoObjectLeftBehind);

}  // namespace
