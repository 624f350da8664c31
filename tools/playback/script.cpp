#include "tools/playback/script.h"

#include "tools/common/toolmain.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace qv::tools::play {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Seconds as written: digits with an optional fraction, at most a day.
bool Seconds(const std::string& text, int64_t& microseconds) {
    size_t digits = 0, dots = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    if (digits == 0 || dots > 1) return false;
    double seconds = std::stod(text);
    if (seconds > 86400) return false;
    microseconds = int64_t(std::llround(seconds * 1e6));
    return true;
}

} // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32)
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) close = line.size();
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
                ++end;
            word = line.substr(i, end - i);
            i = end;
        }
        words.push_back(word);
    }
    return words;
}

bool ParseScript(const std::string& text, const std::string& name, std::vector<ScriptLine>& out,
                 std::string& error) {
    std::vector<ScriptLine> lines;
    std::map<std::string, size_t> labels; // lower-cased name -> index of the next command
    std::vector<std::pair<std::string, size_t>> jumps; // label asked for, index of the goto
    size_t pos = 0;
    int number = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (end == text.size() && raw.empty()) break;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line.rfind("//", 0) == 0) continue;
        auto bad = [&](const std::string& why) {
            error =
                "Error, line " + std::to_string(number) + " of " + name + " " + why + ": " + line;
            return false;
        };
        if (line[0] == ':') {
            std::string label = Lower(Trim(line.substr(1)));
            if (label.empty() || label.find_first_of(" \t") != std::string::npos)
                return bad("is not a label");
            if (labels.count(label)) return bad("names a label a second time");
            labels[label] = lines.size();
            continue;
        }
        std::vector<std::string> words = SplitWords(line);
        std::string command = Lower(words[0]);
        ScriptLine l;
        l.number = number;
        if (command == "play") {
            if (words.size() < 2 || Trim(words[1]).empty()) return bad("names no file to play");
            l.kind = ScriptLine::Play;
            l.file = words[1];
            for (size_t i = 2; i < words.size(); ++i) {
                if (words[i].empty() || words[i][0] != '/')
                    return bad("has \"" + words[i] + "\" where player switches belong");
                l.switches.push_back(words[i]);
            }
            Options options;
            std::string why;
            if (!ParseOptions(ParseArgs(l.switches), options, why))
                return bad("has a switch the player cannot take (" + why + ")");
        } else if (command == "wait") {
            if (words.size() != 2 || !Seconds(words[1], l.microseconds))
                return bad("needs a number of seconds");
            l.kind = ScriptLine::Wait;
        } else if (command == "goto") {
            if (words.size() < 2 || words.size() > 3) return bad("needs a label");
            if (words.size() == 3) {
                std::optional<long long> n = ParseInteger(words[2]);
                if (!n || *n < 0 || *n > 1000000) return bad("needs a count of 0 or more");
                l.times = int(*n);
            }
            l.kind = ScriptLine::Goto;
            std::string label = Lower(words[1]);
            if (!label.empty() && label[0] == ':') label.erase(0, 1);
            jumps.emplace_back(label, lines.size());
            l.file = label;
        } else if (command == "end") {
            if (words.size() != 1) return bad("has more than \"end\"");
            l.kind = ScriptLine::End;
        } else {
            return bad("is not understood");
        }
        lines.push_back(l);
    }
    for (const auto& [label, index] : jumps) {
        auto found = labels.find(label);
        if (found == labels.end()) {
            const ScriptLine& l = lines[index];
            error = "Error, line " + std::to_string(l.number) + " of " + name +
                    " goes to a label that is not there: goto " + label;
            return false;
        }
        lines[index].target = found->second;
    }
    out = std::move(lines);
    return true;
}

ScriptResult RunScript(const std::vector<ScriptLine>& lines, ScriptHost& host) {
    ScriptResult r;
    std::vector<int> jumped(lines.size(), 0);
    // Plays and waits done so far, and at each goto's last jump: an endless goto that plays and
    // waits nothing in between would only burn the processor.
    int64_t work = 0;
    std::vector<int64_t> workAtJump(lines.size(), -1);
    size_t i = 0;
    while (i < lines.size()) {
        const ScriptLine& l = lines[i];
        size_t next = i + 1;
        switch (l.kind) {
        case ScriptLine::Play: {
            std::string error;
            if (!host.Play(l, error)) {
                if (!error.empty()) {
                    r.ok = false;
                    r.error = "Error, line " + std::to_string(l.number) + ": " + error;
                } else {
                    r.stopped = true;
                }
                return r;
            }
            r.played.push_back(l.file);
            ++work;
            break;
        }
        case ScriptLine::Wait:
            ++r.waits;
            ++work;
            if (!host.Wait(l.microseconds)) {
                r.stopped = true;
                return r;
            }
            break;
        case ScriptLine::Goto:
            if (l.times < 0 && workAtJump[i] == work) {
                r.ok = false;
                r.error = "Error, line " + std::to_string(l.number) +
                          " goes round without playing or waiting anything: goto " + l.file;
                return r;
            }
            if (l.times < 0 || jumped[i] < l.times) {
                workAtJump[i] = work;
                ++jumped[i];
                ++r.jumps;
                next = l.target;
            } else {
                // A counted goto that has done its jumps lets the lines below run; going through
                // it again later (from an outer loop) counts afresh.
                jumped[i] = 0;
            }
            break;
        case ScriptLine::End:
            return r;
        }
        i = next;
    }
    return r;
}

} // namespace qv::tools::play
