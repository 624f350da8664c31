#pragma once
// List files (".lst"): one input file per line, each optionally cut to a range of frames by " /s"
// and " /e" switches, and the way the list file editor takes an entry apart and writes it back.
// Kept free of windows so that the reader can be fed any bytes on its own.
#include <optional>
#include <string>
#include <vector>

namespace qv {

// One entry taken apart. A value holds the digits exactly as they stand in the entry (so 00012
// stays 00012); absent means from the first frame or to the last frame.
struct ListEntry {
    std::string name;
    std::optional<std::string> start;
    std::optional<std::string> end;
    bool operator==(const ListEntry&) const = default;
};

// Reads an entry: the first "/S" (or "/E"), without regard to case, followed directly by digits
// gives the value; a switch not followed by a digit counts as absent and stays part of the name.
// The name is what remains after both switches are cut out, trimmed of characters below code 33.
ListEntry ParseListEntry(const std::string& entry);
// The editor's canonical form: name, then " /s" + start, then " /e" + end.
std::string BuildListEntry(const ListEntry& entry);
// Whether a field's text (already trimmed) is a value: one or more digits, nothing else.
bool IsFrameNumber(const std::string& text);

// What typing into the start (or end) field does to the highlighted entry: `field` is the field's
// text; the entry is rebuilt with the trimmed text as its start (or end) when that is a number and
// without that switch otherwise. `changed` says whether the value differs from the entry's old
// one, which is what marks the list modified.
struct FieldEdit {
    std::string entry;
    bool changed = false;
};
FieldEdit ApplyStartField(const std::string& entry, const std::string& field);
FieldEdit ApplyEndField(const std::string& entry, const std::string& field);

// The lines of a text file. Lines end in CR LF or in a lone LF; a final line end does not start
// another line, so "a\r\nb\r\n" and "a\nb" both give {"a", "b"} and an empty file no lines.
std::vector<std::string> SplitFileLines(const std::string& content);
// The file content for lines: each line followed by CR LF.
std::string JoinFileLines(const std::vector<std::string>& lines);

// The same rules for a text editor, which holds the whole text with "\n" for each line end: the
// text of a file's content keeps every line end, the closing one included, so that the caret at
// the end sits on the empty line below it; the content for a text ends every line, the last
// included, in CR LF (an empty text is an empty file). A file that ends in a line end thus keeps
// its bytes when it is loaded and saved unchanged.
std::string TextFromFileContent(const std::string& content);
std::string FileContentFromText(const std::string& text);
// An editor's text as lines, and back, without loss: every "\n" separates two lines, so a closing
// line end gives an empty last line; an empty text has no lines.
std::vector<std::string> EditorLines(const std::string& text);
std::string EditorText(const std::vector<std::string>& lines);

// Writes a file so that a failed or interrupted save never leaves it half-written: an existing
// file gets its new content beside it first and is then replaced by a rename; a new file that
// cannot be written completely is removed again. False with the platform's last error set.
bool SaveFileSafely(const std::string& path, const std::string& content);

} // namespace qv
