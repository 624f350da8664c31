#include "tools/common/inputs.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/common/qrvformat.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <algorithm>
#include <cctype>

namespace qv::tools {

namespace {

bool IsPicture(const std::string& name) {
    static const char* const kPictures[] = {".bmp", ".jpg",  ".jpeg", ".tga", ".pcx",
                                            ".tif", ".tiff", ".gif",  ".png", ".psd",
                                            ".sgi", ".pct",  ".mac"};
    std::string ext = LowerExtension(name);
    return std::any_of(std::begin(kPictures), std::end(kPictures),
                       [&](const char* p) { return ext == p; });
}

} // namespace

std::string DefaultOutputName(const std::string& inputArg, const std::string& ext) {
    if (auto seq = ParseSequence(inputArg)) return WithExtension(seq->head + seq->tail, ext);
    return WithExtension(inputArg, ext);
}

bool CutFrames(std::vector<std::string>& frames, long first, long last, const std::string& what,
               std::string& error) {
    long count = static_cast<long>(frames.size());
    long from = first > 0 ? first : 1;
    long to = last > 0 ? std::min(last, count) : count;
    if (from > count || from > to) {
        error = "Error, no frames are left of " + what + " (it has " + std::to_string(count) +
                " frames; the range asked for is " + std::to_string(from) + " to " +
                (last > 0 ? std::to_string(last) : std::string("the end")) + ").";
        return false;
    }
    frames.erase(frames.begin() + to, frames.end());
    frames.erase(frames.begin(), frames.begin() + (from - 1));
    return true;
}

bool LoadFrames(const std::vector<InputFile>& files, LoadedFrames& loaded, std::string& error) {
    for (const InputFile& file : files) {
        std::optional<std::string> bytes = ReadInput(file.name, error);
        if (!bytes) return false;
        std::vector<std::string> frames;
        if (LowerExtension(file.name) == ".qrv" && !HasQrvMagic(*bytes)) {
            error = "Error, " + file.name + " is damaged: it does not begin with QRV2.";
            return false;
        }
        if (HasQrvMagic(*bytes)) {
            QrvMovie movie;
            std::string why;
            if (!DecodeQrv(*bytes, movie, why)) {
                error = "Error, " + file.name + " is damaged: " + why + ".";
                return false;
            }
            if (!loaded.rateField) loaded.rateField = movie.rateField;
            frames = std::move(movie.frames);
        } else if (bytes->empty()) {
            error = "Error, " + file.name + " is empty.";
            return false;
        } else if (IsPicture(file.name)) {
            frames.push_back(std::move(*bytes));
        } else {
            for (size_t pos = 0; pos < bytes->size(); pos += kChunkBytes)
                frames.push_back(bytes->substr(pos, kChunkBytes));
        }
        if ((file.firstFrame > 0 || file.lastFrame > 0) &&
            !CutFrames(frames, file.firstFrame, file.lastFrame, file.name, error))
            return false;
        for (std::string& frame : frames)
            loaded.frames.push_back(std::move(frame));
    }
    if (loaded.frames.empty()) {
        error = "Error, the input holds no frames.";
        return false;
    }
    return true;
}

bool LoadQrv(const std::string& name, const std::string& doing, QrvMovie& movie,
             std::string& error) {
    std::optional<std::string> bytes = ReadInput(name, error);
    if (!bytes) return false;
    std::string why;
    if (DecodeQrv(*bytes, movie, why)) return true;
    error = "Error, cannot " + doing + " " + name + ": " + why + ".";
    return false;
}

bool RateSwitch(const ToolArgs& args, char letter, std::optional<int32_t>& field,
                std::string& error) {
    std::optional<std::string> text = args.Value(letter);
    if (!text) return true;
    field = RateFieldFromText(*text);
    if (!field) error = std::string("Error, /") + letter + *text + " is not a frame rate.";
    return field.has_value();
}

} // namespace qv::tools
