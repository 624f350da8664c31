// Input arguments taken apart: numbered sequences and list files.
#include "media/input.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <cctype>

namespace qv::media {

namespace {

constexpr long kMaxSequenceLength = 100000;
constexpr int kMaxListDepth = 4;

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

bool IsAbsolute(const std::string& name) {
    return (name.size() >= 2 && name[1] == ':') ||
           (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

// Reads a frame-range switch of a list entry ("/s12", any case) and cuts it out of the entry.
long TakeRangeSwitch(std::string& entry, char letter) {
    for (size_t i = 0; i + 1 < entry.size(); ++i) {
        if (entry[i] != '/') continue;
        if (std::toupper(static_cast<unsigned char>(entry[i + 1])) != letter) continue;
        size_t end = i + 2;
        while (end < entry.size() && std::isdigit(static_cast<unsigned char>(entry[end])))
            ++end;
        if (end == i + 2) return 0; // not followed by a digit: counts as absent
        std::string digits = entry.substr(i + 2, std::min<size_t>(end - i - 2, 9));
        entry.erase(i, end - i);
        return std::stol(digits);
    }
    return 0;
}

bool Expand(const std::string& rawArg, std::vector<InputPart>& parts, std::string& error,
            int depth) {
    std::string arg = Trim(rawArg);
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
        arg = arg.substr(1, arg.size() - 2);
    if (arg.empty()) {
        error = "Error, no input file was named.";
        return false;
    }
    if (auto seq = ParseSequence(arg)) {
        if (seq->first > seq->last) {
            error = "Error, the sequence " + arg + " runs backwards.";
            return false;
        }
        if (seq->last - seq->first >= kMaxSequenceLength) {
            error = "Error, the sequence " + arg + " is too long.";
            return false;
        }
        for (long n = seq->first; n <= seq->last; ++n) {
            std::string name = SequenceName(*seq, n);
            if (!plat::FileExists(name)) {
                error = "Error, cannot find " + name + ", part of the sequence " + arg + ".";
                return false;
            }
            parts.push_back({name, 0, 0});
        }
        return true;
    }
    if (plat::ToLower(plat::ExtractFileExt(arg)) != ".lst") {
        parts.push_back({arg, 0, 0});
        return true;
    }
    if (depth >= kMaxListDepth) {
        error = "Error, the list file " + arg + " names lists too deeply nested.";
        return false;
    }
    if (plat::DirectoryExists(arg)) {
        error = "Error, " + arg + " is a directory, not a list file.";
        return false;
    }
    if (!plat::FileExists(arg)) {
        error = "Error, cannot find " + arg + ".";
        return false;
    }
    std::optional<std::string> text = plat::ReadWholeFile(arg);
    if (!text) {
        error = "Error, cannot read the list file " + arg + ".";
        return false;
    }
    // Entries without a directory live beside the list.
    std::string listDir = plat::ExtractFilePath(plat::FullPath(arg));
    size_t before = parts.size();
    size_t lineNo = 0, pos = 0;
    while (pos <= text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string entry = text->substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        long first = TakeRangeSwitch(entry, 'S');
        long last = TakeRangeSwitch(entry, 'E');
        entry = Trim(entry);
        if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
            entry = entry.substr(1, entry.size() - 2);
        if (entry.empty()) continue;
        if (!IsAbsolute(entry)) entry = listDir + entry;
        std::vector<InputPart> inner;
        if (!Expand(entry, inner, error, depth + 1)) {
            // Only the innermost list names its line; the outer ones would repeat it.
            if (error.find(" (line ") == std::string::npos) {
                if (!error.empty() && error.back() == '.') error.pop_back();
                error += " (line " + std::to_string(lineNo) + " of " + arg + ").";
            }
            return false;
        }
        for (InputPart& part : inner) {
            if (first > 0) part.firstFrame = first;
            if (last > 0) part.lastFrame = last;
            parts.push_back(part);
        }
    }
    if (parts.size() == before) {
        error = "Error, the list file " + arg + " names no files.";
        return false;
    }
    return true;
}

} // namespace

std::optional<SequencePattern> ParseSequence(const std::string& arg) {
    size_t star = arg.rfind('*');
    if (star == std::string::npos) return std::nullopt;
    std::string range = arg.substr(star + 1);
    size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == range.size()) return std::nullopt;
    for (size_t i = 0; i < range.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(range[i]))) return std::nullopt;
    if (dash > 9 || range.size() - dash - 1 > 9) return std::nullopt;
    std::string name = arg.substr(0, star);
    size_t nameStart = name.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t q = name.find('?', nameStart);
    if (q == std::string::npos) return std::nullopt;
    size_t qEnd = q;
    while (qEnd < name.size() && name[qEnd] == '?')
        ++qEnd;
    SequencePattern pattern;
    pattern.head = name.substr(0, q);
    pattern.width = qEnd - q;
    pattern.tail = name.substr(qEnd);
    pattern.first = std::stol(range.substr(0, dash));
    pattern.last = std::stol(range.substr(dash + 1));
    return pattern;
}

std::string SequenceName(const SequencePattern& pattern, long number) {
    std::string digits = std::to_string(number);
    if (digits.size() < pattern.width) digits.insert(0, pattern.width - digits.size(), '0');
    return pattern.head + digits + pattern.tail;
}

bool ExpandInput(const std::string& arg, std::vector<InputPart>& parts, std::string& error) {
    return Expand(arg, parts, error, 0);
}

} // namespace qv::media
