// Batch files and parameter substitution: any file loads into lines without fault, and each line,
// with any parameter text, substitutes within bounds and splits into a word and a rest as the
// interpreter does. Lines are not run: a fuzzed "del" must not reach the disk.
#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/textutil.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string parameters = in.ConsumeRandomLengthString(400);
    const std::string content = in.ConsumeRemainingBytesAsString();
    const std::string name = fuzz::ProgramPath(fuzz::PutFile("job.qbt", content));

    qv::Engine engine;
    engine.BatchParameters = "outer";
    {
        qv::BatchRun run(engine, name, parameters);
        FUZZ_CHECK(run.Load(), "load");
        size_t bytes = 0;
        for (const std::string& line : run.Lines()) {
            bytes += line.size();
            FUZZ_CHECK(line.find('\n') == std::string::npos, line);
            if (qv::BatchRun::IsBlankLine(line)) continue;
            const std::string substituted = engine.SubstituteParameters(line);
            FUZZ_CHECK(substituted == qv::SubstituteParameters(line, parameters), line);
            // Each "%n" brings at most the whole parameter text.
            size_t markers = 0;
            for (size_t i = 0; i + 1 < line.size(); ++i)
                if (line[i] == '%' && line[i + 1] >= '1' && line[i + 1] <= '9') ++markers;
            FUZZ_CHECK(substituted.size() <= line.size() + markers * parameters.size(),
                       line + " -> " + substituted);
            if (markers == 0) FUZZ_CHECK(substituted == line, line);
            const qv::FirstWord split = qv::SplitFirstWord(substituted);
            FUZZ_CHECK(split.word.size() + split.rest.size() <= substituted.size(), substituted);
            std::string tool = substituted;
            engine.ResolveToolName(tool);
        }
        FUZZ_CHECK(bytes + 2 * run.Lines().size() >= content.size(), "lines lost bytes");
    }
    FUZZ_CHECK(engine.BatchParameters == "outer", "outer parameters back");
    return 0;
}
