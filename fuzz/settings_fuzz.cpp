// The settings file through the private-profile reader. Any file loads without fault; every value
// read survives a save and a second read; a value written reads back as written (quoted where the
// reader would otherwise lose its edges); and the whole settings record survives being written at
// exit and read at the next start.
#include "engine/settings.h"
#include "fuzzsupport.h"
#include "platform/inifile.h"

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

using Pair = std::pair<std::string, std::string>;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Section and key names that appear in the file, for asking the reader about them; the names of
// the settings record are added so that their sections are asked about too.
std::vector<Pair> NamesIn(const std::string& content) {
    std::set<Pair> names{{"QuarvMain", "CurrentTab"}, {"intl", "sThousand"}};
    std::string section;
    size_t start = 0;
    while (start < content.size() && names.size() < 200) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = Trim(content.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line = Trim(line.substr(0, line.size() - 1));
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (size_t close = line.rfind(']'); close != std::string::npos)
                section = Trim(line.substr(1, close - 1));
            continue;
        }
        if (size_t equals = line.find('='); equals != std::string::npos)
            names.insert({section, Trim(line.substr(0, equals))});
    }
    return {names.begin(), names.end()};
}

// Names a program may write: one line each, not a comment, a section or a byte-order mark.
bool Writable(const Pair& name) {
    for (const std::string& part : {name.first, name.second}) {
        if (part.empty() || part.find_first_of("\r\n") != std::string::npos) return false;
        if (part.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
    }
    const char first = name.second[0];
    return first != ';' && first != '[' && name.second.find('=') == std::string::npos &&
           name.first.find(']') == std::string::npos;
}

// What a careful writer stores so that the reader gives the value back unchanged: quoted when a
// character at its edge is a blank or a control character (a CR becomes a blank on writing).
std::string Stored(const std::string& value) {
    auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
    const bool edge = !value.empty() && (low(value.front()) || low(value.back()));
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return edge || quoted ? '"' + value + '"' : value;
}

std::string Hex(const std::string& text) {
    std::string out;
    char digits[4];
    for (unsigned char c : text) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

std::vector<std::string> Values(const plat::IniFile& ini, const std::vector<Pair>& names) {
    std::vector<std::string> values;
    for (const auto& [section, key] : names)
        values.push_back(ini.ReadString(section, key, "\x01(missing)"));
    return values;
}

void CheckProfile(const std::string& content) {
    const std::string path = fuzz::ProgramPath(fuzz::PutFile("Profile.ini", content));
    plat::IniFile first(path);
    FUZZ_CHECK(first.Load(), "load");
    const std::vector<Pair> names = NamesIn(content);
    const std::vector<std::string> before = Values(first, names);
    for (size_t i = 0; i < names.size(); ++i) {
        FUZZ_CHECK(before[i].size() <= 1023, names[i].second);
        first.ReadInteger(names[i].first, names[i].second, 0);
    }
    FUZZ_CHECK(first.Save(), "save");
    plat::IniFile second(path);
    FUZZ_CHECK(second.Load(), "load after save");
    FUZZ_CHECK(Values(second, names) == before, "values after save");

    // Writing every value back as read changes none of them.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!Writable(names[i]) || before[i] == "\x01(missing)") continue;
        second.WriteString(names[i].first, names[i].second, Stored(before[i]));
        std::string expected = before[i];
        for (char& c : expected)
            if (c == '\r') c = ' '; // documented: a line break inside a value becomes a blank
        const std::string after = second.ReadString(names[i].first, names[i].second, {});
        FUZZ_CHECK(after == expected, "[" + names[i].first + "] " + Hex(names[i].second) + ": " +
                                          Hex(before[i]) + " written, " + Hex(after) + " read");
    }
    // A new key in an existing section and a new section both read back.
    if (!names.empty() && Writable({names.back().first, "FuzzNewKey"})) {
        second.WriteString(names.back().first, "FuzzNewKey", "  new value ");
        FUZZ_CHECK(second.ReadString(names.back().first, "FuzzNewKey", {}) == "new value",
                   "new key");
    }
    second.WriteString("Fuzz New Section", "Key", Stored(" x "));
    FUZZ_CHECK(second.ReadString("fuzz new section", "KEY", {}) == " x ", "new section");
    const std::vector<std::string> written = Values(second, names);
    FUZZ_CHECK(second.Save(), "second save");
    plat::IniFile third(path);
    FUZZ_CHECK(third.Load(), "load after second save");
    FUZZ_CHECK(Values(third, names) == written, "values after second save");

    // An erased section is gone entirely, every copy of it.
    if (!names.empty()) {
        const std::string& section = names.front().first;
        third.EraseSection(section);
        for (const auto& [s, key] : names)
            if (s == section) FUZZ_CHECK(!third.HasKey(s, key), "erased [" + s + "] " + key);
    }
}

qv::GlobalSettings LoadAll() {
    qv::GlobalSettings settings;
    qv::LoadSettings(settings, "", qv::ScreenGeometry{1280, 1024});
    return settings;
}

void CheckSettings(const std::string& content) {
    const std::string folder = fuzz::Scratch() + "/quarver";
    static const bool made = [&] { return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST; }();
    FUZZ_CHECK(made, folder);
    fuzz::PutFile("quarver/Quarver.INI", content);
    fuzz::PutFile("quarver/Win.INI", content);
    const qv::GlobalSettings first = LoadAll();
    FUZZ_CHECK(qv::SaveSettings(first), qv::SettingsWriteErrorText(first));
    const qv::GlobalSettings second = LoadAll();
    // A lone CR inside a line is stored as a blank once; after that nothing changes any more.
    bool loneReturn = false;
    for (size_t i = 0; i < content.size(); ++i)
        if (content[i] == '\r' && (i + 1 == content.size() || content[i + 1] != '\n'))
            loneReturn = true;
    if (!loneReturn) {
        FUZZ_CHECK(second == first, "settings after one save");
        return;
    }
    FUZZ_CHECK(qv::SaveSettings(second), qv::SettingsWriteErrorText(second));
    FUZZ_CHECK(LoadAll() == second, "settings after two saves");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    CheckProfile(content);
    CheckSettings(content);
    return 0;
}
