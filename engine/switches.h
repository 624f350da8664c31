#pragma once
// How one option of a tab becomes one switch of a tool's command line, and how a file name becomes
// a command-line argument. A builder whose option is off gives the empty text, so a tab simply
// concatenates the pieces of all its options in their fixed order.
#include <string>

namespace qv {

// "/" + letter + the number in decimal when on; empty otherwise.
std::string NumSwitch(char letter, bool on, int number);
// "/" + letter + the trimmed text when on and the trimmed text is not empty; empty otherwise.
std::string TextSwitch(char letter, bool on, const std::string& text);
// When on: "/" + letter + the trimmed text (just "/" + letter for an empty text); empty when off.
std::string OptTextSwitch(char letter, bool on, const std::string& text);
// "/" + letter when on; empty otherwise.
std::string FlagSwitch(char letter, bool on);

// A file name as an argument of a command that runs in `directory`: the bare name when the file
// lies there (directories compared lower-cased), otherwise the whole name as passed in; trimmed,
// and in double quotes when it holds a blank.
std::string ResolveFileArg(const std::string& name, const std::string& directory);

} // namespace qv
