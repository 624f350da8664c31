#include "engine/listfile.h"

#include "engine/textutil.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace qv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first "/" + letter (either case) in the entry and the digits right after it.
struct FoundSwitch {
    size_t at = std::string::npos; // where the "/" stands; npos when there is no value
    size_t length = 0;             // "/" + letter + digits
    std::string digits;
};

FoundSwitch FindSwitch(const std::string& entry, char letter) {
    FoundSwitch found;
    for (size_t i = 0; i + 1 < entry.size(); ++i) {
        if (entry[i] != '/' || (entry[i + 1] | 0x20) != letter) continue;
        size_t end = i + 2;
        while (end < entry.size() && IsDigit(entry[end]))
            ++end;
        // Only the first "/S" counts: without digits after it the switch is absent.
        if (end > i + 2) {
            found.at = i;
            found.length = end - i;
            found.digits = entry.substr(i + 2, end - i - 2);
        }
        break;
    }
    return found;
}

} // namespace

ListEntry ParseListEntry(const std::string& entry) {
    const FoundSwitch start = FindSwitch(entry, 's');
    const FoundSwitch end = FindSwitch(entry, 'e');
    std::string name = entry;
    // The later switch goes first, so that the earlier one's position still holds.
    const FoundSwitch* cuts[2] = {&start, &end};
    if (start.at != std::string::npos && end.at != std::string::npos && end.at < start.at)
        std::swap(cuts[0], cuts[1]);
    for (int k = 1; k >= 0; --k)
        if (cuts[k]->at != std::string::npos) name.erase(cuts[k]->at, cuts[k]->length);

    ListEntry result;
    result.name = TrimBlanks(name);
    if (start.at != std::string::npos) result.start = start.digits;
    if (end.at != std::string::npos) result.end = end.digits;
    return result;
}

std::string BuildListEntry(const ListEntry& entry) {
    std::string text = entry.name;
    if (entry.start) text += " /s" + *entry.start;
    if (entry.end) text += " /e" + *entry.end;
    return text;
}

bool IsFrameNumber(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

namespace {

FieldEdit ApplyField(const std::string& entry, const std::string& field, bool start) {
    ListEntry parsed = ParseListEntry(entry);
    std::optional<std::string>& value = start ? parsed.start : parsed.end;
    const std::optional<std::string> old = value;
    const std::string typed = TrimBlanks(field);
    if (IsFrameNumber(typed))
        value = typed;
    else
        value.reset();
    return {BuildListEntry(parsed), value != old};
}

} // namespace

FieldEdit ApplyStartField(const std::string& entry, const std::string& field) {
    return ApplyField(entry, field, true);
}

FieldEdit ApplyEndField(const std::string& entry, const std::string& field) {
    return ApplyField(entry, field, false);
}

std::vector<std::string> SplitFileLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < content.size()) {
        size_t end = content.find('\n', begin);
        if (end == std::string::npos) {
            lines.push_back(content.substr(begin));
            break;
        }
        size_t stop = end;
        if (stop > begin && content[stop - 1] == '\r') --stop;
        lines.push_back(content.substr(begin, stop - begin));
        begin = end + 1;
    }
    return lines;
}

std::string JoinFileLines(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string content;
    content.reserve(size);
    for (const std::string& line : lines) {
        content += line;
        content += "\r\n";
    }
    return content;
}

std::string TextFromFileContent(const std::string& content) {
    std::string text;
    text.reserve(content.size());
    size_t begin = 0;
    while (begin < content.size()) {
        size_t end = content.find('\n', begin);
        if (end == std::string::npos) {
            text.append(content, begin, std::string::npos);
            break;
        }
        size_t stop = end;
        if (stop > begin && content[stop - 1] == '\r') --stop;
        text.append(content, begin, stop - begin);
        // A closing line end stays: the caret at the end then sits on the empty line below it,
        // and the text is saved with it again.
        text += '\n';
        begin = end + 1;
    }
    return text;
}

std::string FileContentFromText(const std::string& text) {
    if (text.empty()) return {};
    std::string content;
    content.reserve(text.size() + text.size() / 16 + 2);
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        content.append(text, begin, end - begin);
        content += "\r\n";
        begin = end + 1;
    }
    return content;
}

std::vector<std::string> EditorLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find('\n', begin);
        lines.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 1;
    }
}

std::string EditorText(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

bool SaveFileSafely(const std::string& path, const std::string& content) {
    // An existing file is replaced through a new file beside it by the platform's own write.
    const bool existed = plat::FileExists(path);
    if (plat::WriteWholeFile(path, content)) return true;
    if (!existed && plat::FileExists(path)) {
        const int error = plat::LastError();
        const std::string reason = plat::LastErrorText();
        plat::DeleteFile(path);
        plat::SetLastError(error, reason);
    }
    return false;
}

} // namespace qv
