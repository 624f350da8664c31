// Command-line splitting: any text splits without fault, and the arguments, joined again with the
// quoting the splitting rules call for, split back to the same list.
#include "fuzzsupport.h"
#include "platform/process.h"

#include <cstddef>
#include <cstdint>

namespace {

bool NeedsQuotes(const std::string& word) {
    return word.empty() || word.find_first_of(" \t\"") != std::string::npos;
}

// The program word knows no escapes: quotes only group, so a word with blanks is wrapped whole.
std::string QuoteProgram(const std::string& word) {
    return NeedsQuotes(word) ? '"' + word + '"' : word;
}

// The inverse of the argument rules: backslashes before a quote are doubled and the quote
// escaped; backslashes before the closing quote are doubled.
std::string QuoteArgument(const std::string& word) {
    if (!NeedsQuotes(word)) return word;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(2 * backslashes, '\\');
    return out + '"';
}

std::string Show(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += "[" + w + "]";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = plat::SplitCommandLine(line);
    if (words.empty()) {
        FUZZ_CHECK(line.find_first_not_of(" \t") == std::string::npos, line);
        return 0;
    }
    size_t total = 0;
    for (const std::string& w : words)
        total += w.size();
    FUZZ_CHECK(total <= line.size(), Show(words)); // splitting only ever removes characters

    // A quote cannot be part of the program word, so it cannot be asked to come back either.
    FUZZ_CHECK(words[0].find('"') == std::string::npos, words[0]);
    std::string joined = QuoteProgram(words[0]);
    for (size_t i = 1; i < words.size(); ++i)
        joined += ' ' + QuoteArgument(words[i]);
    const std::vector<std::string> again = plat::SplitCommandLine(joined);
    FUZZ_CHECK(again == words, "line: " + line + "\njoined: " + joined + "\nfirst: " + Show(words) +
                                   "\nagain: " + Show(again));
    return 0;
}
