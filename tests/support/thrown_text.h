// What a call throws as the system's own text. The engine and the stores
// throw constant C strings, and a test compares the words.
#pragma once

#include <string>

namespace testsig {

// The text `call` throws; "(nothing thrown)" when it returns, so a call that
// should have failed shows as such in the comparison.
template <class Call>
std::string thrown_text(Call&& call) {
    try {
        call();
    } catch (const char* text) {
        return text;
    }
    return "(nothing thrown)";
}

}  // namespace testsig
