// The built tarnel program's shared libraries: the console recognizer plays
// and records nothing, so no sound library may be among them.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// What the dynamic loader reports for the program, one library a line.
std::string loaded_libraries(const std::string& program) {
    const std::string command = "ldd '" + program + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    return text;
}

TEST(TarnelLink, LoadsNeitherTheSoundSystemNorTheSynthesizer) {
    const std::string libraries = loaded_libraries(TARNEL_PROGRAM);
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libasound"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libfluidsynth"), std::string::npos) << libraries;
}

}  // namespace
