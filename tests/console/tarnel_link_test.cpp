// The built tarnel program's shared libraries: the console recognizer plays
// and records nothing, so no sound library may be among them.
#include <string>

#include <gtest/gtest.h>

#include "support/command_output.h"

namespace {

// What the dynamic loader reports for the program, one library a line.
std::string loaded_libraries(const std::string& program) {
    return testsig::output_of_command("ldd '" + program + "' 2>&1").text;
}

TEST(TarnelLink, LoadsNeitherTheSoundSystemNorTheSynthesizer) {
    const std::string libraries = loaded_libraries(TARNEL_PROGRAM);
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libasound"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libfluidsynth"), std::string::npos) << libraries;
}

}  // namespace
