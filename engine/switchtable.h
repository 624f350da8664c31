#pragma once
// A tab's switch block as one table: each row names its letter, the builder that makes it, when it
// is on and where its value comes from, so the rows read in the order of the command line.
#include <cstddef>
#include <string>

#include "engine/switches.h"

namespace qv {

enum class SwitchBuilder { Flag, Text, OptText, Num };

template <class Options> struct SwitchRow {
    char letter;
    SwitchBuilder builder;
    bool (*on)(const Options&);
    std::string (*text)(const Options&) = nullptr; // Text and OptText
    int (*number)(const Options&) = nullptr;       // Num
};

template <class Options, std::size_t N>
std::string BuildSwitches(const SwitchRow<Options> (&rows)[N], const Options& options) {
    std::string block;
    for (const SwitchRow<Options>& row : rows) {
        const bool on = row.on(options);
        switch (row.builder) {
        case SwitchBuilder::Flag:
            block += FlagSwitch(row.letter, on);
            break;
        case SwitchBuilder::Text:
            block += TextSwitch(row.letter, on, on ? row.text(options) : std::string());
            break;
        case SwitchBuilder::OptText:
            block += OptTextSwitch(row.letter, on, on ? row.text(options) : std::string());
            break;
        case SwitchBuilder::Num:
            block += NumSwitch(row.letter, on, on ? row.number(options) : 0);
            break;
        }
    }
    return block;
}

// Row pieces taken straight from one field of the options record: Ticked<&Options::box>,
// FieldText<&Options::field>, IndexAbove0<&Options::list> and Index<&Options::list>.
template <class> struct MemberClass;
template <class Class, class Type> struct MemberClass<Type Class::*> { using type = Class; };
template <auto member> bool Ticked(const typename MemberClass<decltype(member)>::type& options) {
    return options.*member;
}
template <auto member>
std::string FieldText(const typename MemberClass<decltype(member)>::type& options) {
    return options.*member;
}
template <auto member>
bool IndexAbove0(const typename MemberClass<decltype(member)>::type& options) {
    return options.*member > 0;
}
template <auto member> int Index(const typename MemberClass<decltype(member)>::type& options) {
    return options.*member;
}

} // namespace qv
