/*
 * Checks the program's own name against glibc's program_invocation_short_name, declared through
 * cerrno.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "kernel/program_name.h"

namespace {

TEST(ProgramName, IsTheExecutablesFileNameWithoutFolderOrExtension) {
    EXPECT_EQ(kernel::ProgramName(), program_invocation_short_name);
}

}  // namespace
