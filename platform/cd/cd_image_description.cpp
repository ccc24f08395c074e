/*
 * Parses the text description of an image drive into a CdImage and an audio path, one line at a
 * time. ParseCdImageDescription resets both outputs, then hands each line to ParseStatement.
 * ParseStatement strips any comment and dispatches on the first word to ParseTrack, ParseFault or
 * the one-value statements. The first failing statement stops parsing and reports its line number.
 */
#include "platform/cd/cd_image_description.h"

#include <charconv>
#include <sstream>

namespace {

constexpr uint32_t kHighestTrack = 99;

bool ParseNumber(const std::string& word, uint32_t& value) {
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // from_chars rejects overflow and, for this unsigned type, any sign. The whole word must be
    // used, so "12x" fails, and an empty word fails too.
    return !word.empty() && result.ec == std::errc{} && result.ptr == end;
}

bool ParseTrack(std::istringstream& words, CdImage& image) {
    std::string number, start, kind, rest;
    // Words that are missing stay empty. A word after the kind makes the line fail.
    words >> number >> start >> kind >> rest;
    CdImageTrack track;
    uint32_t n = 0;
    if (!ParseNumber(number, n) || !ParseNumber(start, track.start) || !rest.empty()) return false;
    if (!kind.empty() && kind != "data") return false;
    // The first track may have any number from 1 to 99, and each later one must follow the one
    // before, so 3 then 5 fails.
    const uint32_t expected = image.tracks.empty() ? n : image.tracks.back().number + 1u;
    if (n < 1 || n > kHighestTrack || n != expected) return false;
    track.number = static_cast<uint8_t>(n);
    track.data = kind == "data";
    image.tracks.push_back(track);
    return true;
}

bool ParseFault(std::istringstream& words, CdImage& image) {
    std::string what, first, second, rest;
    words >> what >> first >> second >> rest;
    if (!rest.empty()) return false;
    if (what == "nodrive" || what == "toc") {
        if (!first.empty()) return false;
        (what == "nodrive" ? image.noDrive : image.tocFails) = true;
        return true;
    }
    CdImageFault fault;
    // Both numbers are needed, and they are parsed before the kind is checked, so an unknown kind
    // fails even when its numbers are good.
    if (!ParseNumber(first, fault.address) || !ParseNumber(second, fault.value)) return false;
    if (what == "read") image.failingReads.push_back(fault);
    else if (what == "short") image.shortReads.push_back(fault);
    else return false;
    return true;
}

bool ParseStatement(const std::string& line, CdImage& image, std::string& audioPath) {
    // Everything from the first "#" on is dropped, so a blank or comment-only line succeeds.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string keyword;
    if (!(words >> keyword)) return true;
    if (keyword == "track") return ParseTrack(words, image);
    if (keyword == "fault") return ParseFault(words, image);
    std::string value, rest;
    words >> value >> rest;
    if (value.empty() || !rest.empty()) return false;
    if (keyword == "audio") {
        audioPath = value;
        return true;
    }
    // Any other keyword fails. A later audio or leadout line replaces an earlier one.
    return keyword == "leadout" && ParseNumber(value, image.leadOut);
}

}  // namespace

bool ParseCdImageDescription(const std::string& text, CdImage& image, std::string& audioPath, int& errorLine) {
    image = CdImage{};
    audioPath.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!ParseStatement(line, image, audioPath)) {
            errorLine = number;
            return false;
        }
    }
    // 0 signals that every line parsed.
    errorLine = 0;
    return true;
}
