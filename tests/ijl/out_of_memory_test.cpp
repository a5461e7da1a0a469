// Running out of memory while a JPEG is written: whichever of the writer's
// allocations the system refuses, on the way to the file or to the caller's
// output, the write reports a memory error, writes nothing, and the process
// goes on to write the next one whole.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ijl/decoded_image.h"
#include "ijl/ijl.h"
#include "kernel/scratch_folder.h"
#include "support/failing_allocation.h"

namespace {

using namespace ijl;
using tarnvel::testing::DecodeWithDjpeg;
using tarnvel::testing::ScratchFolder;
using testsupport::FailingAllocation;

// Large enough to be encoded in bands on the pixel workers.
constexpr int32_t kWidth = 1280, kHeight = 1024;

std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> bytes(std::size_t(kWidth) * 3 * kHeight);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    return bytes;
}

struct Output {
    const char* what;
    bool toCaller;  // JPGOutput, as the save command writes; else JPGFile
};

class OutOfMemory : public ::testing::TestWithParam<Output> {};

TEST_P(OutOfMemory, EveryRefusedAllocationIsAMemoryErrorAndWritesNothing) {
    ScratchFolder folder;
    const std::vector<uint8_t> pixels = Pixels();
    const std::string path = folder / "grab.jpg";
    std::string received;
    JPEG_CORE_PROPERTIES record{};
    ASSERT_EQ(ijlInit(&record), IJL_OK);
    record.DIBBytes = pixels.data();
    record.DIBWidth = record.JPGWidth = kWidth;
    record.DIBHeight = -kHeight;
    record.JPGHeight = kHeight;
    record.JPGFile = path.c_str();
    if (GetParam().toCaller) {
        record.JPGOutput = [&](const uint8_t* bytes, std::size_t size) {
            received.assign(reinterpret_cast<const char*>(bytes), size);
            return true;
        };
    }
    record.jquality = 90;
    // Once without a refusal, so that what lives for the process (the workers) is there already.
    ASSERT_EQ(ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE), IJL_OK);
    std::remove(path.c_str());
    received.clear();

    int refusals = 0;
    for (std::size_t allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 10000u) << "the write never finished without a refusal";
        IJLERR result = IJL_OK;
        bool refused = false;
        {
            const FailingAllocation failing(allowed);
            result = ijlWrite(&record, IJL_JFILE_WRITEWHOLEIMAGE);
            refused = failing.Refused();
        }
        if (!refused) {
            EXPECT_EQ(result, IJL_OK);
            break;
        }
        ++refusals;
        SCOPED_TRACE(::testing::Message() << "allocation " << allowed << " refused");
        EXPECT_EQ(result, IJL_MEMORY_ERROR);
        EXPECT_TRUE(folder.Names().empty());
        EXPECT_TRUE(received.empty());
    }
    EXPECT_GT(refusals, 0) << "the write made no allocation that could be refused";
    ijlFree(&record);

    if (GetParam().toCaller) tarnvel::testing::WriteFile(path, received);
    const auto decoded = DecodeWithDjpeg(path);
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutOfMemory,
                         ::testing::Values(Output{"to_a_file", false}, Output{"to_the_callers_output", true}),
                         [](const ::testing::TestParamInfo<Output>& info) { return std::string(info.param.what); });

}  // namespace
