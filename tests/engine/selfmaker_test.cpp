// The self-running executable maker: its compile and list commands and its output field.
#include "engine/selfmaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/textutil.h"
#include "support/testsupport.h"
#include "tests/engine/enginefixture.h"

namespace {

using qv::TargetSystem;

TEST(SelfMaker, CompileCommand) {
    struct Case {
        TargetSystem system;
        const char* outputDirectory;
        const char* outtext;
        const char* switches;
        const char* files;
        const char* command;
    } cases[] = {
        {TargetSystem::Win32, "C:\\Movies", "intro.exe", "/L/P", "intro.qrv",
         R"(QrvCompi "C:\PROG\QuarvPlW.exe" intro.exe "/L/P" "intro.qrv")"},
        {TargetSystem::Win32, "D:\\Out", "intro.exe", "/L/P", "intro.qrv",
         R"(QrvCompi "C:\PROG\QuarvPlW.exe" D:\Out\intro.exe "/L/P" "intro.qrv")"},
        {TargetSystem::Windows31, "D:\\My Out\\", " intro.exe ", "/L/P", "intro.qrv",
         R"(QrvCompi "C:\PROG\QuarvPW6.exe" "D:\My Out\intro.exe" "/L/P" "intro.qrv")"},
        {TargetSystem::MsDos, "c:\\movies\\", "intro.exe", "   ", "  ",
         R"(QrvCompi "C:\PROG\QuarvPly.exe" intro.exe "" "")"},
        {TargetSystem::Win32, "C:\\Movies", "x.exe", " /F15 ", " a.qrv b.qrv ",
         R"(QrvCompi "C:\PROG\QuarvPlW.exe" x.exe "/F15" "a.qrv b.qrv")"},
        // A typed name with a drive of its own is not put under the list's directory.
        {TargetSystem::Win32, "C:\\Movies", "D:\\Out\\intro.exe", "", "intro.qrv",
         R"(QrvCompi "C:\PROG\QuarvPlW.exe" D:\Out\intro.exe "" "intro.qrv")"},
    };
    for (const auto& c : cases) {
        const std::string command =
            qv::CompileCommand("C:\\PROG\\", c.system, "C:\\Movies\\intro.qrv", c.outputDirectory,
                               c.outtext, c.switches, c.files);
        EXPECT_EQ(command, c.command) << c.outtext;
    }
}

TEST(SelfMaker, ListCommandAndPlayerPieces) {
    struct Case {
        TargetSystem system;
        const char* compilePiece;
        const char* listPiece;
        // The list line is the player path without .exe, then /? (e.g. C:\PROG\QuarvPly /& /?).
        // Only MsDos adds /&, which its list piece carries and its compile piece does not.
        const char* list;
    } cases[] = {
        {TargetSystem::Win32, "lW", "lW", R"(C:\PROG\QuarvPlW /?)"},
        {TargetSystem::Windows31, "W6", "W6", R"(C:\PROG\QuarvPW6 /?)"},
        {TargetSystem::MsDos, "ly", "ly /&", R"(C:\PROG\QuarvPly /& /?)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::CompilePlayerPiece(c.system), c.compilePiece);
        EXPECT_EQ(qv::ListPlayerPiece(c.system), c.listPiece);
        EXPECT_EQ(qv::ListCommand("C:\\PROG\\", c.system), c.list);
    }
    // The program directory with a blank stays one program word.
    EXPECT_EQ(qv::ListCommand("C:\\Program Files\\Quarver\\", TargetSystem::MsDos),
              R"("C:\Program Files\Quarver\QuarvPly" /& /?)");
}

TEST(SelfMaker, OutputFieldAndCompileButton) {
    // The video path is split into its file name and its directory, without the trailing
    // backslash, and the switches are trimmed. The output is the video name with .exe in place of
    // its extension; a name without one just gets .exe appended.
    const qv::SelfMakerFields fields =
        qv::InitialSelfMakerFields("C:\\Movies\\intro.qrv", "  /L/P  ");
    EXPECT_EQ(fields.sfiles, "intro.qrv");
    EXPECT_EQ(fields.pswitches, "/L/P");
    EXPECT_EQ(fields.outtext, "intro.exe");
    EXPECT_EQ(fields.outdir, "C:\\Movies");
    EXPECT_EQ(qv::SelfMakerDefaultOutput("C:\\x\\noext"), "noext.exe");

    // The field follows the highlighted executable and falls back to the default.
    EXPECT_EQ(qv::SelfMakerOutputName("D:\\Out\\other.exe", "C:\\Movies\\intro.qrv"), "other.exe");
    // An empty highlight falls back to the name made from the video. A highlighted executable
    // gives only its file name, without its directory.
    EXPECT_EQ(qv::SelfMakerOutputName("", "C:\\Movies\\intro.qrv"), "intro.exe");

    EXPECT_TRUE(qv::CompileEnabled("intro.exe"));
    // Compiling needs an output name that is more than blanks and tabs.
    EXPECT_FALSE(qv::CompileEnabled(""));
    EXPECT_FALSE(qv::CompileEnabled(" \t "));
}

using SelfMakerRunTest = qvtest::EngineTest;

TEST_F(SelfMakerRunTest, CompileRunsInTheInputsDirectory) {
    c.mkdir("Movies");
    // RunCompile leaves CommandDirectory at C:\Movies and echoes the command after a prompt naming
    // that directory. The empty switches show as "".
    qv::RunCompile(engine, TargetSystem::Win32, "C:\\Movies\\intro.qrv", "C:\\Movies", "intro.exe",
                   "", "intro.qrv");
    EXPECT_EQ(engine.settings.CommandDirectory, "C:\\Movies");
    bool echoed = false;
    for (const std::string& line : Lines())
        echoed |= line == R"(C:\Movies> QrvCompi "C:\PROG\QuarvPlW.exe" intro.exe "" "intro.qrv")";
    EXPECT_TRUE(echoed);
}

// The whole road with the real stand-in: the empty switches reach the compile tool as an empty
// argument, and the program it makes lies beside the video.
TEST(SelfMakerTool, CompileToolGetsItsFourArgumentsAndMakesTheProgram) {
    const std::string tool = testsupport::binDir() + "/QrvCompi";
    // The test is skipped, not failed, when the compile tool is absent from the build output.
    if (!testsupport::exists(tool)) GTEST_SKIP() << "the tool stand-ins are not built: " << tool;
    // Drive C is mapped to the root so the Windows-style paths the engine builds reach real files.
    // The map is reset from the environment after the wait, before the checks.
    plat::SetDriveMap({{'C', "/"}});
    testsupport::TempDir work;
    work.write("intro.qrv", "QRV2" + std::string(100, '\0'));
    const std::string log = work.file("tools.log");
    // The tool logs each run to the file named here, with its arguments separated by tabs.
    testsupport::ScopedEnv logEnv("QUARVER_TOOL_LOG", log.c_str());

    qvtest::FakeUI ui;
    qv::Engine engine(&ui);
    const std::string programDirectory = qv::AddBackslash(plat::ProgramPath(testsupport::binDir()));
    const std::string directory = plat::ProgramPath(work.path());
    engine.settings.ProgramDirectory = programDirectory;
    engine.settings.CommandDirectory = directory;
    // This value reaches the tool as /#4711, after the four arguments of the command.
    engine.NotifyWindow = 4711;
    engine.ShowPrompt();
    qv::RunCompile(engine, TargetSystem::Win32, qv::AddBackslash(directory) + "intro.qrv",
                   directory, "intro.exe", "", "intro.qrv");

    std::string text;
    // This polls up to 200 times at 50 ms, ten seconds in all, for intro.exe to appear beside the
    // video.
    for (int i = 0; i < 200 && !testsupport::exists(work.file("intro.exe")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = testsupport::readFile(log);
    plat::SetDriveMap(plat::DriveMapFromEnvironment());
    // The empty switches are an empty field between two tabs, so the "" argument reached the tool
    // as an argument of its own.
    EXPECT_EQ(text,
              "QrvCompi\t" + programDirectory + "QuarvPlW.exe\tintro.exe\t\tintro.qrv\t/#4711\n");
    EXPECT_TRUE(testsupport::exists(work.file("intro.exe")));
}

} // namespace
