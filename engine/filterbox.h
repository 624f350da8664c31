#pragma once
// One entry of a file picker's filter box: the caption the user picks and the file list mask it
// sets (DOS wildcards, several joined by ";").
namespace qv {

struct FilterBoxEntry {
    const char* caption;
    const char* mask;
};

} // namespace qv
