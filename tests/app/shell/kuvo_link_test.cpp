// The built kuvo program's own code: its virtual devices are part of it, the
// stand-ins that only tests use (tests/support/doubles) never are.
#include <string>

#include <gtest/gtest.h>

#include "support/command_output.h"

namespace {

// The names the program defines, demangled, one a line.
std::string defined_symbols_of(const std::string& program) {
    return testsig::output_of_command("nm -C --defined-only '" + program + "' 2>&1").text;
}

TEST(KuvoLink, HoldsItsVirtualDevicesAndNoStandInThatOnlyTestsUse) {
    const std::string symbols = defined_symbols_of(KUVO_PROGRAM);
    ASSERT_NE(symbols.find("PacedVirtualWaveOut"), std::string::npos) << symbols.substr(0, 2000);
    for (const char* name : {"MemoryFile", "FakeAcmCodec", "VirtualMpegFrameDecoder", "VirtualTimerService",
                             "VirtualClock", "VirtualMidiServices"}) {
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
    }
}

}  // namespace
