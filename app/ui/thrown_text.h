// The program's convention for a failure is a thrown text: a C string, or a
// runtime_error (such as the store's) that carries one. CatchText runs a call
// and gives back the text of what it threw, or nothing when it returned; the
// handlers that show a failure and the long task's worker that keeps one for
// the GUI thread read failures only through it. Free of Qt, so the worker's
// threads can be checked under ThreadSanitizer.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace ui {

// A thrown null C string reads as `nullText`; anything thrown that carries no
// text as `unknownText`.
template <class Call>
std::optional<std::string> CatchText(Call&& call, const char* unknownText, const char* nullText = "") {
    try {
        call();
        return std::nullopt;
    } catch (const char* thrown) {
        return std::string(thrown ? thrown : nullText);
    } catch (const std::runtime_error& thrown) {
        return std::string(thrown.what());
    } catch (...) {
        return std::string(unknownText);
    }
}

}  // namespace ui
