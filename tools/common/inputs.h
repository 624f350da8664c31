#pragma once
// Input arguments: a plain file, a numbered sequence ("pic????.bmp*1-120"), or a list file
// (".lst": one entry a line, each a name with optional " /s" first and " /e" last frame). The
// media core takes them apart; these are the tools' names for its parts.
#include "media/input.h"
#include "tools/common/qrvformat.h"
#include "tools/common/toolmain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::tools {

using InputFile = media::InputPart;
using media::ParseSequence;
using media::SequenceName;
using media::SequencePattern;

using media::ExpandInput;

// The output name a tool uses when none is given: the input with `ext`, a sequence pattern without
// its "?" run and range ("pic????.bmp*1-120" -> "pic.qrv").
std::string DefaultOutputName(const std::string& inputArg, const std::string& ext);

// The frames of the inputs, in order. A ".qrv" input gives its own frames (and its frame rate
// field), a picture gives one frame, and any other file is cut into frames of kChunkBytes.
constexpr size_t kChunkBytes = 16384;
struct LoadedFrames {
    std::vector<std::string> frames;
    std::optional<int32_t> rateField; // from the first ".qrv" input
};
bool LoadFrames(const std::vector<InputFile>& files, LoadedFrames& loaded, std::string& error);

// Keeps frames first..last (1-based, 0 = open end); false with `error` when the range is empty.
bool CutFrames(std::vector<std::string>& frames, long first, long last, const std::string& what,
               std::string& error);

// Reads and checks a whole Quarver file; on failure `error` reads "Error, cannot " + doing + " " +
// name + ": " + what is wrong.
bool LoadQrv(const std::string& name, const std::string& doing, QrvMovie& movie,
             std::string& error);

// A frame rate switch (/F, /A): false with `error` when its value is no frame rate; `field` is
// set only when the switch is given.
bool RateSwitch(const ToolArgs& args, char letter, std::optional<int32_t>& field,
                std::string& error);

} // namespace qv::tools
