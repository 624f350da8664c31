#pragma once
// Private-profile ("INI") files with the platform's rules: section and key names without regard to
// case; blanks around names, values and inside "[ ]" ignored; a value wholly in double quotes loses
// them on reading; a line without "=" is no key; the first of two equal sections or keys wins;
// comment lines and lines we do not understand are kept on write; a new key goes to the end of its
// section, a new section to the end of the file; CRLF written, CRLF or LF read.
//
// A name without a directory part lies in the "Windows directory" (WindowsDirectory()).
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

// $XDG_CONFIG_HOME/quarver (default ~/.config/quarver), created when needed. A host path.
std::string WindowsDirectory();
// Where a private-profile name lies on the host: bare names in WindowsDirectory(), others through
// HostPath().
std::string ProfileHostPath(const std::string& name);

class IniFile {
public:
    explicit IniFile(std::string name); // program path or bare name
    // Reads the file; a missing file is an empty profile and not an error.
    bool Load();
    // Writes the whole file through a temporary file and a rename. False with LastError set.
    bool Save() const;

    // At most 1023 characters are returned, as the platform's read buffer holds 1024.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal; hexadecimal after "$" or, for texts longer than two characters, after "0x" (either
    // case of x); anything unreadable or missing gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void EraseSection(const std::string& section);

    const std::string& HostFileName() const { return hostPath_; }
    // True when the file read holds NUL bytes: it is not text, whatever its lines look like.
    bool HoldsBinaryData() const { return binary_; }
    const std::string& Name() const { return name_; }

private:
    // Where the sections and keys lie, so that a lookup does not read the whole file again: the
    // settings read and write hundreds of keys, and a damaged file may have millions of lines.
    // Built on first use; kept up to date by the writes, or dropped and built again.
    struct SectionEntry {
        std::size_t header;  // the line of the first section of its name
        std::size_t lastKey; // its last key line, or the header when it has none
    };
    struct Index {
        bool valid = false;
        std::vector<std::size_t> headers;                       // every section line, in order
        std::unordered_map<std::string, SectionEntry> sections; // by lower-case name
        std::unordered_map<std::string, std::size_t> keys;      // section "\n" key, lower case
    };
    const Index& Lookup() const;
    // The lines [header, end) of the first section of that name; false when there is none.
    bool FindSection(const std::string& section, std::size_t& header, std::size_t& end) const;
    // The first line holding the key in the first section of that name, or npos.
    std::size_t FindKey(const std::string& section, const std::string& key) const;
    void InsertLine(std::size_t at, std::string line);

    std::string name_;
    std::string hostPath_;
    std::vector<std::string> lines_; // as read, without line ends
    bool loadFailed_ = false;        // an unreadable file is never overwritten
    bool binary_ = false;
    mutable Index index_;
};

// The integer reading rule alone, for values that arrive as text.
int ReadIntegerText(const std::string& text, int defaultValue);

// One-shot forms of the platform's private-profile calls.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file);
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file);
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file);

} // namespace plat
