// After the tests have run, no picture and no gdi object may be left alive.
#include <gtest/gtest.h>

#include "gdi/gdi.h"
#include "ole/picture.h"

namespace {

class NothingLeftBehind : public testing::Environment {
public:
    void TearDown() override {
        EXPECT_EQ(ole::CountLivePictures(), 0);
        EXPECT_EQ(gdi::CountLiveObjects().Total(), 0);
    }
};

[[maybe_unused]] testing::Environment* const registered = testing::AddGlobalTestEnvironment(new NothingLeftBehind);

}  // namespace
