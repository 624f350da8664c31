// ImgProc: the graphics processor. Turns a video, a picture, a sequence or a list into a numbered
// series of pictures, an FLC animation or an AVI video, with the palette, frame range, frame rate
// and crop its switches ask for.
#include "media/input.h"
#include "media/palette.h"
#include "media/writers.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/common/inputs.h"
#include "tools/common/progress.h"
#include "tools/common/qrvformat.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <numeric>
#include <set>

namespace qv::tools {
namespace {

using media::Rational;

enum class OutputKind { Series, Flc, Avi };

// Pictures held back so that the palette of a period is learnt from more than its first picture;
// later pictures of a long period are mapped to what was learnt.
constexpr size_t kLearnFrames = 32;
constexpr size_t kLearnBytes = 48u << 20;

// A frame rate as the tabs write it: frames per second, fractions allowed ("12.5"), or a negative
// whole number, the frame time in 10-microsecond units as the Quarver header stores it.
std::optional<Rational> RateFromText(const std::string& text) {
    std::optional<int32_t> field = RateFieldFromText(text);
    if (!field) return std::nullopt;
    if (*field < 0) {
        const int64_t g = std::gcd(int64_t(100000), -int64_t(*field));
        return Rational{100000 / g, -int64_t(*field) / g};
    }
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int64_t num = 0, den = 1;
    bool afterDot = false;
    for (char c : t) {
        if (c == '.') {
            afterDot = true;
            continue;
        }
        if (afterDot && den >= 1000000) continue; // finer than a millionth means nothing here
        num = num * 10 + (c - '0');
        if (afterDot) den *= 10;
        if (num > (int64_t(1) << 40)) return std::nullopt;
    }
    if (num <= 0) return std::nullopt;
    const int64_t g = std::gcd(num, den);
    return Rational{num / g, den / g};
}

std::string RateText(Rational r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", r.Value());
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string TypeName(media::PictureType type) {
    switch (type) {
    case media::PictureType::Bmp:
        return "BMP";
    case media::PictureType::Jpeg:
        return "JPEG";
    case media::PictureType::Tga:
        return "TGA";
    case media::PictureType::Tiff:
        return "TIFF";
    case media::PictureType::Pcx:
        return "PCX";
    case media::PictureType::Gif:
        return "GIF";
    }
    return "";
}

struct Job {
    std::string input, output;
    OutputKind kind = OutputKind::Series;
    media::PictureType pictureType = media::PictureType::Bmp;
    bool truecolour = false; // /Z
    bool overwrite = false;
    std::optional<Rational> forced, adjust;
    media::PictureOptions picture;
    media::PaletteOptions palette;
    std::string paletteFile; // /&
};

// Reads every switch; false with `error` on the first that is wrong.
bool ReadSwitches(const ToolArgs& args, Job& job, std::string& error) {
    auto q = NumberSwitch(args, 'Q', 1, 256, 256, error);
    auto i = q ? NumberSwitch(args, 'I', 0, 255, 0, error) : std::nullopt;
    auto rot = i ? NumberSwitch(args, '$', 0, 256, 0, error) : std::nullopt;
    auto t = rot ? NumberSwitch(args, 'T', 0, 2, 0, error) : std::nullopt;
    auto p = t ? NumberSwitch(args, 'P', 0, 2, 0, error) : std::nullopt;
    auto d = p ? NumberSwitch(args, 'D', 0, 2, 0, error) : std::nullopt;
    auto u = d ? NumberSwitch(args, 'U', 0, 99999, 0, error) : std::nullopt;
    auto s = u ? NumberSwitch(args, 'S', 0, 99999, 0, error) : std::nullopt;
    auto e = s ? NumberSwitch(args, 'E', 0, 99999, 0, error) : std::nullopt;
    auto x = e ? NumberSwitch(args, 'X', 0, 99999, 0, error) : std::nullopt;
    auto y = x ? NumberSwitch(args, 'Y', 0, 99999, 0, error) : std::nullopt;
    auto w = y ? NumberSwitch(args, 'W', 0, 99999, 0, error) : std::nullopt;
    auto h = w ? NumberSwitch(args, 'H', 0, 99999, 0, error) : std::nullopt;
    if (!h) return false;
    if (*e > 0 && *s > *e) {
        error = "Error, /S" + std::to_string(*s) + " lies after /E" + std::to_string(*e) + ".";
        return false;
    }
    for (char letter : {'F', 'A'}) {
        std::optional<std::string> text = args.Value(letter);
        if (!text || Trim(*text).empty()) continue;
        std::optional<Rational> rate = RateFromText(*text);
        if (!rate) {
            error = std::string("Error, /") + letter + *text + " is not a frame rate.";
            return false;
        }
        (letter == 'F' ? job.forced : job.adjust) = rate;
    }
    job.palette.colours = int(*q);
    job.palette.first = int(*i);
    job.palette.rotation = int(*rot);
    job.palette.halftone = media::Halftone(*t);
    job.palette.inputPalettes = media::InputPalettes(*p);
    job.palette.system = media::SystemColours(*d);
    job.palette.newEvery = int(*u);
    job.picture.firstFrame = long(*s);
    job.picture.lastFrame = long(*e);
    job.picture.crop = media::Crop{int(*x), int(*y), int(*w), int(*h)};
    job.truecolour = args.Has('Z');
    job.overwrite = args.Has('O');
    if (auto file = args.Value('&'); file && !Trim(*file).empty()) {
        job.paletteFile = Trim(*file);
        if (job.paletteFile.size() >= 2 && job.paletteFile.front() == '"' &&
            job.paletteFile.back() == '"')
            job.paletteFile = job.paletteFile.substr(1, job.paletteFile.size() - 2);
    }
    return true;
}

bool ChooseOutput(Job& job, std::string& error) {
    const std::string ext = LowerExtension(job.output);
    if (auto type = media::PictureTypeForName(job.output)) {
        job.kind = OutputKind::Series;
        job.pictureType = *type;
    } else if (ext == ".flc" || ext == ".fli") {
        job.kind = OutputKind::Flc;
    } else if (ext == ".avi") {
        job.kind = OutputKind::Avi;
    } else if (ext == ".qrv") {
        error = "Error, ImgProc does not make Quarver files; QuarvC compresses " + job.input +
                " into " + job.output + ".";
        return false;
    } else {
        error = "Error, cannot write " + job.output +
                ": ImgProc writes .flc, .avi, .bmp, .jpg, .tga, .tif, .pcx and .gif files.";
        return false;
    }
    return true;
}

// The palette of /&: a palette file or a picture's palette as it stands, else one made from the
// first picture of the file.
bool LoadPaletteFile(const std::string& name, media::Palette& palette, std::string& error) {
    if (!plat::FileExists(name)) {
        error = "Error, cannot find the palette file " + name + ".";
        return false;
    }
    std::string why;
    if (media::ReadPaletteFile(plat::HostPath(name), palette, why)) return true;
    media::PictureOptions whole;
    auto in = media::PictureInput::Open(name, whole, error);
    media::Picture first;
    if (!in || !in->Next(first, error)) {
        if (error.empty()) error = "Error, the palette file " + name + " holds no picture.";
        return false;
    }
    if (first.hasPalette) {
        palette = first.palette;
        return true;
    }
    media::PaletteMaker maker(media::PaletteOptions{});
    palette = maker.Map(0, first).palette;
    return true;
}

class Converter {
public:
    Converter(const Job& job, media::PictureInput& in, media::PictureWriter& writer, bool palettes)
        : job_(job), in_(in), writer_(writer), palettes_(palettes), maker_(job.palette) {
        const Rational source = in.FrameRate();
        if (job.adjust)
            stepNum_ = job.adjust->num * source.den, stepDen_ = job.adjust->den * source.num;
    }

    bool Run(std::string& error) {
        media::Picture picture;
        const std::optional<int64_t> total = in_.FrameCount();
        while (in_.Next(picture, error)) {
            if (!Take(std::move(picture), error)) return false;
            picture = media::Picture{};
            if (total)
                Progress(in_.Delivered(), *total,
                         "frame " + std::to_string(in_.Delivered()) + " of " +
                             std::to_string(*total));
        }
        if (!error.empty()) return false;
        if (!Flush(error)) return false;
        if (in_.Delivered() == 0) {
            error = "Error, no frames are left of " + job_.input + " in the range asked for.";
            return false;
        }
        if (written_ == 0) {
            error = "Error, no frames are left of " + job_.input + " at the frame rate asked for.";
            return false;
        }
        return true;
    }

    int64_t Written() const { return written_; }

private:
    // Pictures of one palette period are held back until enough are there to learn from.
    bool Take(media::Picture picture, std::string& error) {
        const int64_t frame = read_++;
        if (!palettes_) return Emit(frame, picture, error);
        if (!held_.empty() && Period(frame) != Period(heldFirst_) && !Flush(error)) return false;
        if (learnt_.count(Period(frame))) return Emit(frame, Indexed(frame, picture), error);
        if (held_.empty()) heldFirst_ = frame;
        heldBytes_ += picture.rgb.size();
        held_.push_back(std::move(picture));
        if (held_.size() >= kLearnFrames || heldBytes_ >= kLearnBytes) return Flush(error);
        return true;
    }

    bool Flush(std::string& error) {
        if (held_.empty()) return true;
        for (size_t k = 0; k < held_.size(); ++k)
            maker_.Learn(heldFirst_ + int64_t(k), held_[k]);
        learnt_.insert(Period(heldFirst_));
        for (size_t k = 0; k < held_.size(); ++k) {
            const int64_t frame = heldFirst_ + int64_t(k);
            if (!Emit(frame, Indexed(frame, held_[k]), error)) return false;
        }
        held_.clear();
        heldBytes_ = 0;
        return true;
    }

    int64_t Period(int64_t frame) const {
        return job_.palette.newEvery > 0 ? frame / job_.palette.newEvery : 0;
    }

    media::Picture Indexed(int64_t frame, const media::Picture& picture) {
        media::IndexedPicture mapped = maker_.Map(frame, picture);
        media::Picture out;
        out.width = mapped.width;
        out.height = mapped.height;
        out.hasPalette = true;
        out.palette = mapped.palette;
        out.indices = std::move(mapped.indices);
        out.rgb.resize(out.indices.size() * 3);
        for (size_t k = 0; k < out.indices.size(); ++k) {
            const media::Rgb& c = out.palette[out.indices[k]];
            out.rgb[3 * k] = c.r;
            out.rgb[3 * k + 1] = c.g;
            out.rgb[3 * k + 2] = c.b;
        }
        return out;
    }

    // Writes the picture once, or as often as /A's frame rate asks: output frame k shows the
    // input frame that is showing at its time.
    bool Emit(int64_t frame, const media::Picture& picture, std::string& error) {
        int64_t times = 1;
        if (job_.adjust) {
            auto upTo = [&](int64_t f) { return (f * stepNum_ + stepDen_ - 1) / stepDen_; };
            times = upTo(frame + 1) - upTo(frame);
        }
        for (int64_t k = 0; k < times; ++k) {
            if (!writer_.Add(picture, error)) return false;
            ++written_;
        }
        return true;
    }

    const Job& job_;
    media::PictureInput& in_;
    media::PictureWriter& writer_;
    bool palettes_;
    media::PaletteMaker maker_;
    int64_t stepNum_ = 1, stepDen_ = 1; // output frames per input frame
    int64_t read_ = 0, written_ = 0;
    std::vector<media::Picture> held_;
    int64_t heldFirst_ = 0;
    size_t heldBytes_ = 0;
    std::set<int64_t> learnt_;
};

Outcome Process(const ToolArgs& args) {
    const auto started = std::chrono::steady_clock::now();
    if (args.files.empty()) return Failed("Error, no input file was named.");
    Job job;
    job.input = args.files[0];
    job.output = args.files.size() > 1 ? args.files[1] : DefaultOutputName(job.input, ".flc");
    std::string error;
    if (!ReadSwitches(args, job, error) || !ChooseOutput(job, error)) return Failed(error);

    std::vector<std::string> notes;
    // FLC and GIF hold only palette pictures, and JPEG none.
    bool palettes = !job.truecolour;
    if (job.truecolour &&
        (job.kind == OutputKind::Flc ||
         (job.kind == OutputKind::Series && job.pictureType == media::PictureType::Gif))) {
        palettes = true;
        notes.push_back(
            std::string(job.kind == OutputKind::Flc ? "FLC animations" : "GIF pictures") +
            " hold 256 colours at most: /Z was passed over.");
    }
    if (job.kind == OutputKind::Series && job.pictureType == media::PictureType::Jpeg)
        palettes = false;
    if (palettes && !job.paletteFile.empty()) {
        media::Palette palette;
        if (!LoadPaletteFile(job.paletteFile, palette, error)) return Failed(error);
        job.palette.fromFile = palette;
    }

    auto in = media::PictureInput::Open(job.input, job.picture, error);
    if (!in) return Failed(error);
    const Rational rate = job.forced ? *job.forced : job.adjust ? *job.adjust : in->FrameRate();
    std::unique_ptr<media::PictureWriter> writer;
    switch (job.kind) {
    case OutputKind::Series:
        writer = media::OpenPictureSeries(job.output, job.pictureType, job.overwrite, error);
        break;
    case OutputKind::Flc:
        writer =
            media::OpenFlcWriter(job.output, in->Width(), in->Height(), rate, job.overwrite, error);
        break;
    case OutputKind::Avi:
        writer = media::OpenAviWriter(job.output, in->Width(), in->Height(), rate, palettes,
                                      job.overwrite, error);
        break;
    }
    if (!writer) return Failed(error);

    ProgressBegin(args);
    Converter converter(job, *in, *writer, palettes);
    if (!converter.Run(error) || !writer->Finish(error)) return Failed(error);

    const std::vector<std::string> written = writer->Written();
    const int64_t frames = converter.Written();
    const std::string size = std::to_string(in->Width()) + " x " + std::to_string(in->Height());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char took[48];
    std::snprintf(took, sizeof took, "done in %.2f seconds.", seconds);
    std::vector<std::string> lines{"ImgProc: " + job.input + " converted into " + job.output + "."};
    if (job.kind == OutputKind::Series) {
        const std::string kind =
            job.pictureType == media::PictureType::Jpeg
                ? "JPEG"
                : (palettes ? "8-bit " : "24-bit ") + TypeName(job.pictureType);
        std::string names = plat::ExtractFileName(written.front());
        if (written.size() > 1) names += " to " + plat::ExtractFileName(written.back());
        lines.push_back(Thousands(written.size()) +
                        (written.size() == 1 ? " picture, " : " pictures, ") + names + ", " + size +
                        ", " + kind + ", " + Thousands(writer->Bytes()) + " bytes.");
    } else {
        char length[32];
        std::snprintf(length, sizeof length, "%.2f", double(frames) / rate.Value());
        const std::string kind = job.kind == OutputKind::Flc ? "FLC animation"
                                 : palettes                  ? "AVI, 8-bit uncompressed"
                                                             : "AVI, Motion JPEG";
        lines.push_back(Thousands(uint64_t(frames)) + " frames, " + size + ", " + kind + ", " +
                        RateText(rate) + " frames per second, " + length + " seconds, " +
                        Thousands(writer->Bytes()) + " bytes.");
    }
    for (const std::string& note : notes)
        lines.push_back(note);
    lines.push_back(took);
    return Succeeded(lines);
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{
        "ImgProc",
        {"ImgProc input [output] [switches]: converts video and pictures.",
         "Reads videos, animations, pictures, sequences, list files and Quarver files; writes an "
         "FLC animation (.flc), an AVI video (.avi) or numbered .bmp, .jpg, .tga, .tif, .pcx or "
         ".gif pictures.",
         "/Q palette colours, /I first palette index, /$ rotation colours, /T halftone (0 high "
         "colour, 1 always, 2 never), /P 8-bit input palettes (0 copy, 1 new, 2 new when they "
         "change), /D system colours (0 new palettes, 1 always, 2 never), /U new palette every n "
         "frames, /& palette file, /Z true colour.",
         "/S first frame, /E last frame, /F frame rate, /A adjust to a frame rate, /X /Y /W /H "
         "the area to keep, /O overwrite."}};
    return RunTool(info, argc, argv, Process);
}
