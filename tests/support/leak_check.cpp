// Linked into a test program: after its tests have run, not one device
// context, bitmap, palette or picture may be left alive.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace {

class NothingLeftBehind : public testing::Environment {
public:
    void TearDown() override {
        const gdi::LiveObjects live = gdi::CountLiveObjects();
        EXPECT_EQ(live.deviceContexts, 0);
        EXPECT_EQ(live.bitmaps, 0);
        EXPECT_EQ(live.palettes, 0);
        EXPECT_EQ(ole::CountLivePictures(), 0);
    }
};

[[maybe_unused]] testing::Environment* const registered = testing::AddGlobalTestEnvironment(new NothingLeftBehind);

}  // namespace
