// QuarvScript read and run against a host of the test's own: the order of the lines, labels and
// counted gotos, waits, and the line number in every complaint.
#include "tools/playback/script.h"

#include <gtest/gtest.h>

using namespace qv::tools::play;

namespace {

class RecordingHost : public ScriptHost {
public:
    bool Play(const ScriptLine& line, std::string& error) override {
        std::string entry = "play " + line.file;
        for (const std::string& s : line.switches)
            entry += " " + s;
        calls.push_back(entry);
        if (line.file == failing) error = "cannot play " + line.file + ": it does not exist.";
        if (line.file == stopping) return false;
        return error.empty();
    }
    bool Wait(int64_t microseconds) override {
        calls.push_back("wait " + std::to_string(microseconds));
        return true;
    }
    std::vector<std::string> calls;
    std::string failing, stopping;
};

std::vector<std::string> RunText(const std::string& text, RecordingHost& host,
                                 ScriptResult* result = nullptr) {
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(ParseScript(text, "s.qs", lines, error)) << error;
    ScriptResult r = RunScript(lines, host);
    if (result) *result = r;
    return host.calls;
}

TEST(ScriptRunTest, LinesRunInOrderWithLabelsGotosAndWaits) {
    struct Case {
        const char* text;
        std::vector<std::string> calls;
    } cases[] = {
        {"; remark\n// remark too\n\nplay a.qrv\nwait 2\nplay \"b c.qrv\" /L2/F15\n",
         {"play a.qrv", "wait 2000000", "play b c.qrv /L2/F15"}},
        {":top\r\nplay a.qrv\r\ngoto top 2\r\nwait 0.25\r\n",
         {"play a.qrv", "play a.qrv", "play a.qrv", "wait 250000"}},
        // A counted goto inside a counted loop counts afresh each time it is reached.
        {":outer\nplay a.qrv\n:inner\nplay b.qrv\ngoto inner 1\ngoto OUTER 1\n",
         {"play a.qrv", "play b.qrv", "play b.qrv", "play a.qrv", "play b.qrv", "play b.qrv"}},
        {"goto :later\nplay skipped.qrv\n:later\nplay a.qrv\nend\nplay after.qrv\n",
         {"play a.qrv"}},
        {"goto done 0\nplay a.qrv\n:done\n", {"play a.qrv"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingHost host;
        ScriptResult r;
        EXPECT_EQ(RunText(c.text, host, &r), c.calls);
        EXPECT_TRUE(r.ok) << r.error;
    }
}

TEST(ScriptRunTest, ALineThatCannotBeUnderstoodIsNamedWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"play a.qrv\n\nplya a.qrv\n", "Error, line 3 of s.qs is not understood: plya a.qrv"},
        {"play\n", "Error, line 1 of s.qs names no file to play: play"},
        {"play a.qrv fast\n",
         "Error, line 1 of s.qs has \"fast\" where player switches belong: play a.qrv fast"},
        {"; x\nplay a.qrv /Lmany\n",
         "Error, line 2 of s.qs has a switch the player cannot take (Error, /Lmany is not a "
         "number from 0 to 99999.): play a.qrv /Lmany"},
        {"wait\n", "Error, line 1 of s.qs needs a number of seconds: wait"},
        {"wait -1\n", "Error, line 1 of s.qs needs a number of seconds: wait -1"},
        {"wait 5 seconds\n", "Error, line 1 of s.qs needs a number of seconds: wait 5 seconds"},
        {"goto\n", "Error, line 1 of s.qs needs a label: goto"},
        {"goto a twice\n:a\n", "Error, line 1 of s.qs needs a count of 0 or more: goto a twice"},
        {"play a.qrv\ngoto nowhere\n",
         "Error, line 2 of s.qs goes to a label that is not there: goto nowhere"},
        {":a\n:A\n", "Error, line 2 of s.qs names a label a second time: :A"},
        {":\n", "Error, line 1 of s.qs is not a label: :"},
        {"end now\n", "Error, line 1 of s.qs has more than \"end\": end now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, "s.qs", lines, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ScriptRunTest, AFailedOrStoppedPlayEndsTheScript) {
    RecordingHost host;
    host.failing = "b.qrv";
    ScriptResult r;
    RunText("play a.qrv\nplay b.qrv\nplay c.qrv\n", host, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Error, line 2: cannot play b.qrv: it does not exist.");
    EXPECT_EQ(r.played, std::vector<std::string>{"a.qrv"});

    RecordingHost stop;
    stop.stopping = "a.qrv";
    RunText(":top\nplay a.qrv\ngoto top\n", stop, &r);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(stop.calls.size(), 1u);

    // A loop that neither plays nor waits would never give the user a moment to stop it.
    RecordingHost idle;
    RunText("play a.qrv\n:spin\ngoto spin\n", idle, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Error, line 3 goes round without playing or waiting anything: goto spin");
}

} // namespace
