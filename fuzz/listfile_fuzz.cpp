// List files: any content splits into lines that join and split back the same; every line taken
// apart as an entry is rebuilt in the editor's form and reads back the same, and typing into the
// start and end fields gives an entry with exactly the typed number, or without that switch.
#include "engine/listfile.h"
#include "engine/textutil.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

std::string Show(const qv::ListEntry& e) {
    return "[" + e.name + "] s=" + e.start.value_or("-") + " e=" + e.end.value_or("-");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string field = in.ConsumeRandomLengthString(40);
    const std::string content = in.ConsumeRemainingBytesAsString();

    const std::vector<std::string> lines = qv::SplitFileLines(content);
    for (const std::string& line : lines)
        FUZZ_CHECK(line.find('\n') == std::string::npos, line);
    FUZZ_CHECK(qv::SplitFileLines(qv::JoinFileLines(lines)) == lines, "lines after a save");
    // A saved text loads and saves again to the same bytes.
    const std::string saved = qv::FileContentFromText(qv::TextFromFileContent(content));
    FUZZ_CHECK(qv::FileContentFromText(qv::TextFromFileContent(saved)) == saved, "editor text");
    if (!content.empty() && content.back() == '\n' && content.find('\r') == std::string::npos)
        FUZZ_CHECK(saved.size() == content.size() + lines.size(), "one CR for each line end");

    for (size_t i = 0; i < lines.size() && i < 64; ++i) {
        const std::string& line = lines[i];
        const qv::ListEntry entry = qv::ParseListEntry(line);
        if (entry.start) FUZZ_CHECK(qv::IsFrameNumber(*entry.start), Show(entry));
        if (entry.end) FUZZ_CHECK(qv::IsFrameNumber(*entry.end), Show(entry));
        // Without a "/" in the name no switch can form anew where the old ones were cut out.
        if (entry.name.find('/') == std::string::npos) {
            const std::string built = qv::BuildListEntry(entry);
            FUZZ_CHECK(qv::ParseListEntry(built) == entry, line + " -> " + built);
        }
        const std::string typed = qv::TrimBlanks(field);
        const bool number = qv::IsFrameNumber(typed);
        const qv::FieldEdit start = qv::ApplyStartField(line, field);
        const qv::ListEntry withStart = qv::ParseListEntry(start.entry);
        FUZZ_CHECK(withStart.start == (number ? std::optional<std::string>(typed) : std::nullopt) ||
                       entry.name.find('/') != std::string::npos,
                   line + " start [" + field + "] -> " + start.entry);
        const qv::FieldEdit end = qv::ApplyEndField(line, field);
        const qv::ListEntry withEnd = qv::ParseListEntry(end.entry);
        FUZZ_CHECK(withEnd.end == (number ? std::optional<std::string>(typed) : std::nullopt) ||
                       entry.name.find('/') != std::string::npos,
                   line + " end [" + field + "] -> " + end.entry);
    }
    return 0;
}
