// The name-pattern rule of Ren and Copy: any pattern and source give a name without fault, made of
// the pattern's directory part and a name no longer than pattern and source names together, with
// every wildcard filled or gone; "*.*" gives the source's own name back.
#include "engine/filecmds.h"
#include "engine/textutil.h"
#include "fuzzsupport.h"
#include "platform/paths.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string pattern = in.ConsumeRandomLengthString(300);
    const std::string source = in.ConsumeRandomLengthString(300);
    const std::string detail = "pattern [" + pattern + "] source [" + source + "]";
    const std::string target = qv::ApplyNamePattern(pattern, source);

    const std::string directory = qv::AddBackslash(plat::ExtractFileDir(pattern));
    FUZZ_CHECK(target.compare(0, directory.size(), directory) == 0, detail + " -> " + target);
    const std::string name = target.substr(directory.size());
    const std::string patternName = plat::ExtractFileName(pattern);
    const std::string sourceName = plat::ExtractFileName(source);
    FUZZ_CHECK(name.size() <= patternName.size() + sourceName.size(), detail + " -> " + target);
    if (!qv::HasWildcards(sourceName))
        FUZZ_CHECK(!qv::HasWildcards(name), detail + " -> " + target);
    if (!qv::HasWildcards(patternName)) {
        // Without wildcards the pattern's name is taken as it stands, a final lone "." dropped.
        const bool dropsDot = !patternName.empty() && patternName.back() == '.' &&
                              plat::ExtractFileExt(patternName) == ".";
        FUZZ_CHECK(name == (dropsDot ? patternName.substr(0, patternName.size() - 1) : patternName),
                   detail + " -> " + target);
    }
    if (patternName == "*.*" && !qv::HasWildcards(sourceName)) {
        const bool dropsDot = !sourceName.empty() && sourceName.back() == '.' &&
                              plat::ExtractFileExt(sourceName) == ".";
        FUZZ_CHECK(name == (dropsDot ? sourceName.substr(0, sourceName.size() - 1) : sourceName),
                   detail + " -> " + target);
    }
    return 0;
}
