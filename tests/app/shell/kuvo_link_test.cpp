// The built kuvo program's own code: its virtual devices are part of it, the
// stand-ins that only tests use (tests/support/doubles) never are.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// The names the program defines, demangled, one a line.
std::string defined_symbols_of(const std::string& program) {
    const std::string command = "nm -C --defined-only '" + program + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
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
