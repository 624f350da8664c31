// The DOS wildcard matcher against a slow reference written from its rules: "*" any run, "?" one
// character or none at a "." or at the end of the name, a "*" just before a "." cannot pass the
// name's last ".", a "." before a wildcard or at the end of the mask may match the end of the name,
// letters without regard to case, masks joined by ";" with blanks around each ignored.
#include "fuzzsupport.h"
#include "platform/files.h"

#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Plain backtracking over mask position m and name position j, with each pair's answer kept so
// that runs of "*" stay cheap.
struct Reference {
    const std::string& mask;
    const std::string& name;
    std::vector<signed char> known =
        std::vector<signed char>((mask.size() + 1) * (name.size() + 1), -1);

    bool operator()(size_t m, size_t j) {
        signed char& answer = known[m * (name.size() + 1) + j];
        if (answer < 0) answer = Match(m, j);
        return answer;
    }
    bool Match(size_t m, size_t j);
};

bool Reference::Match(size_t m, size_t j) {
    Reference& Next = *this;
    if (m == mask.size()) return j == name.size();
    const char c = mask[m];
    const char next = m + 1 < mask.size() ? mask[m + 1] : 0;
    const bool end = j == name.size();
    switch (c) {
    case '*': {
        const size_t lastDot = name.rfind('.');
        for (size_t k = j;; ++k) {
            if (Next(m + 1, k)) return true;
            if (k == name.size()) return false;
            if (next == '.' && k == lastDot) return false; // may not swallow the last "."
        }
    }
    case '?':
        if (end || name[j] == '.') return Next(m + 1, j);
        return Next(m + 1, j + 1);
    case '.':
        if (next == 0 || next == '*' || next == '?') {
            if (end) return Next(m + 1, j);
            return name[j] == '.' && Next(m + 1, j + 1);
        }
        break;
    default:
        break;
    }
    return !end && Lower(name[j]) == Lower(c) && Next(m + 1, j + 1);
}

bool ReferenceList(const std::string& masks, const std::string& name) {
    size_t start = 0;
    for (;;) {
        size_t stop = masks.find(';', start);
        std::string one = masks.substr(start, stop == std::string::npos ? stop : stop - start);
        const size_t first = one.find_first_not_of(' ');
        if (first != std::string::npos) {
            one = one.substr(first, one.find_last_not_of(' ') - first + 1);
            if (one == "*" || one == "*.*" || Reference{one, name}(0, 0)) return true;
        }
        if (stop == std::string::npos) return false;
        start = stop + 1;
    }
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string mask = in.ConsumeRandomLengthString(24);
    const std::string name = in.ConsumeRandomLengthString(24);
    const bool matched = plat::MatchesMask(name, mask);
    const std::string detail = "mask [" + mask + "] name [" + name + "]";
    FUZZ_CHECK(matched == ReferenceList(mask, name), detail + (matched ? " matched" : " missed"));
    FUZZ_CHECK(plat::MatchesMask(Upper(name), mask) == matched, detail + " (case)");
    // A name without wildcard characters, blanks at its edges or ";" is its own mask.
    if (!name.empty() && name.find_first_of("*?;") == std::string::npos && name.front() != ' ' &&
        name.back() != ' ')
        FUZZ_CHECK(plat::MatchesMask(name, name), "name [" + name + "] as its own mask");
    return 0;
}
