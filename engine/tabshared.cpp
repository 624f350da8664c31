#include "engine/tabshared.h"

#include "engine/textutil.h"
#include "engine/ui.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace qv {

std::string NameDirectoryPart(const std::string& name) {
    const size_t cut = name.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

std::string NameExtension(const std::string& name) {
    const size_t start = NameDirectoryPart(name).size();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot < start ? std::string() : name.substr(dot);
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
    return name.substr(0, name.size() - NameExtension(name).size()) + extension;
}

std::string NewTempFileName() {
    return plat::CreateTempFile({}, "qv", ".tmp");
}

bool ConfirmResetDefaults(UserInterface& ui) {
    return ui.AskYesNo("Reset all options to their default values?", dbSecond);
}

std::string DeriveOutputName(const std::string& listDirectory, const std::string& input,
                             std::string& lastInput, const std::string& output,
                             const std::string& extension, const std::string& prefix,
                             int platformKind) {
    const std::string outputDir = NameDirectoryPart(output);
    const std::string outputExt = NameExtension(output);
    const std::string lastDir = NameDirectoryPart(lastInput);
    const std::string lastExt = NameExtension(lastInput);

    const bool keepDir = !outputDir.empty() && !lastDir.empty() &&
                         plat::ToLower(outputDir) != plat::ToLower(lastDir);
    const std::string inputName = input.substr(NameDirectoryPart(input).size());
    std::string proposal = AddBackslash(keepDir ? outputDir : listDirectory) + inputName;

    const bool keepExt = !outputExt.empty() && !lastExt.empty() &&
                         plat::ToLower(outputExt) != plat::ToLower(lastExt);
    // A tab without an extension of its own keeps the input's; a lone "." would name nothing.
    if (keepExt)
        proposal = ReplaceExtension(proposal, outputExt);
    else if (!extension.empty())
        proposal = ReplaceExtension(proposal, "." + extension);

    std::string source = input;
    if (plat::ToLower(proposal) == plat::ToLower(input)) {
        const std::string inputExt = NameExtension(input);
        const std::string base = ReplaceExtension(inputName, "");
        std::string renamed;
        if (platformKind >= kLongNamesPlatformKind)
            renamed = prefix + base;
        else if (base.size() < 8)
            renamed = base + "1";
        else
            renamed = base.substr(0, base.size() - 1) + (base.back() == '1' ? "2" : "1");
        proposal = AddBackslash(NameDirectoryPart(input)) + renamed + inputExt;
        source = proposal;
    }
    if (NameDirectoryPart(source) == NameDirectoryPart(proposal))
        proposal = proposal.substr(NameDirectoryPart(proposal).size());
    lastInput = source;
    return proposal;
}

} // namespace qv
