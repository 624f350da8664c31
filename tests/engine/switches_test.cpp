// Switch builders and file arguments: the pieces every tab's command line is made of.
#include "engine/switches.h"

#include <gtest/gtest.h>

namespace {

// Each builder gives a slash, its letter and its value when its flag is on, and nothing when it is
// off. A number is written even when it is zero or negative. A text switch drops out once its
// trimmed text is empty.
TEST(Switches, BuildersGiveTheSwitchOrNothing) {
    struct Case {
        // OptTextSwitch still gives the bare letter for blank text and keeps the inner blanks.
        std::string got, expected;
    } cases[] = {
        {qv::NumSwitch('L', true, -1), "/L-1"},
        {qv::NumSwitch('Z', true, 0), "/Z0"},
        {qv::NumSwitch('N', false, 240000), ""},
        {qv::TextSwitch('S', true, "   "), ""},
        {qv::TextSwitch('S', true, " 10 "), "/S10"},
        {qv::TextSwitch('S', false, "10"), ""},
        {qv::OptTextSwitch('L', true, " "), "/L"},
        {qv::OptTextSwitch('L', false, "x"), ""},
        {qv::OptTextSwitch('@', true, " a b "), "/@a b"},
        {qv::FlagSwitch('O', true), "/O"},
        {qv::FlagSwitch('$', false), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

// A name inside the given directory becomes its bare file name, matching with or without a
// trailing backslash. Other names keep their path and are quoted when they hold a blank. A path
// with .. is left whole.
TEST(Switches, ResolveFileArg) {
    struct Case {
        const char* name;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"C:\\Video\\clip.avi", "c:\\video", "clip.avi"},
        {"C:\\Video\\clip.avi", "c:\\video\\", "clip.avi"},
        {"C:\\My Video\\clip.avi", "C:\\Other", "\"C:\\My Video\\clip.avi\""},
        {"my clip.avi", "C:\\anything", "\"my clip.avi\""},
        {" clip.avi ", "C:\\anything", "clip.avi"},
        {"C:clip.avi", "C:", "clip.avi"},
        {"C:\\a\\..\\b\\x.avi", "C:\\b", "C:\\a\\..\\b\\x.avi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::ResolveFileArg(c.name, c.directory), c.expected) << c.name;
}

} // namespace
