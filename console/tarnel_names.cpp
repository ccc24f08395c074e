/*
 * Derives input, base and output file names from a path argument, judging dots only in the part
 * after the last slash.
 */
#include "console/tarnel_names.h"

#include "engine/hslot.h"

size_t file_part_offset(std::string_view path) {
    const size_t last = path.rfind('/');
    return last == std::string_view::npos ? 0 : last + 1;
}

std::string make_base_name(std::string_view argument) {
    // Example: dir.v2/song.x.wav cuts to dir.v2/song; with no dot, npos keeps the whole argument.
    const size_t dot = argument.find('.', file_part_offset(argument));
    return std::string(argument.substr(0, dot));
}

std::string input_name(std::string_view argument, std::string_view extension) {
    std::string name(argument);
    if (argument.find('.', file_part_offset(argument)) == std::string_view::npos) name += extension;
    return name;
}

std::string bare_name(std::string_view base) { return std::string(base.substr(file_part_offset(base))); }

void check_name_length(std::string_view name) {
    if (name.size() > static_cast<size_t>(hslot_name_limit)) throw hslot_name_too_long;
}
