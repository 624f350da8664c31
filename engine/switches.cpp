#include "engine/switches.h"

#include "engine/textutil.h"
#include "platform/paths.h"

namespace qv {

namespace {

std::string Switch(char letter, const std::string& value) {
    return std::string("/") + letter + value;
}

// Everything up to and including the last "\" or ":".
std::string DirectoryPart(const std::string& name) {
    const size_t cut = name.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

} // namespace

std::string NumSwitch(char letter, bool on, int number) {
    return on ? Switch(letter, std::to_string(number)) : std::string();
}

std::string TextSwitch(char letter, bool on, const std::string& text) {
    if (!on) return {};
    const std::string value = TrimBlanks(text);
    return value.empty() ? std::string() : Switch(letter, value);
}

std::string OptTextSwitch(char letter, bool on, const std::string& text) {
    return on ? Switch(letter, TrimBlanks(text)) : std::string();
}

std::string FlagSwitch(char letter, bool on) {
    return on ? Switch(letter, {}) : std::string();
}

std::string ResolveFileArg(const std::string& name, const std::string& directory) {
    const std::string nameDir = AddBackslash(plat::ToLower(DirectoryPart(name)));
    const std::string runDir = AddBackslash(plat::ToLower(directory));
    std::string result =
        TrimBlanks(nameDir == runDir ? name.substr(DirectoryPart(name).size()) : name);
    if (result.find(' ') != std::string::npos) result = '"' + result + '"';
    return result;
}

} // namespace qv
