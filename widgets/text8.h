#pragma once
// The program's text is 8-bit: names, command lines and file contents are byte strings, on this
// host normally UTF-8. Windows show them decoded as UTF-8, but a name or text handed back (saved,
// copied, run) must give exactly the bytes that came in, valid UTF-8 or not. Each byte that is not
// part of a valid UTF-8 sequence is therefore carried as one lone code point U+DC80 + (byte -
// 0x80), which valid UTF-8 can never produce, and turned back into that byte on the way out.
//
// Every conversion between the program's text and a QString goes through this pair.
#include <QString>

#include <string>
#include <string_view>

namespace qv {

QString FromText8(std::string_view bytes);
std::string ToText8(const QString& text);

// One line of a box that shows lines (the command history, the batch runner's lines): FromText8,
// with every character that a text box would take as a line or paragraph break (carriage return,
// line feed, vertical tab, form feed, next line, the line and paragraph separators) shown as its
// visible symbol instead, so that one line of text is always one line of the box.
QString FromText8Line(std::string_view bytes);

} // namespace qv
