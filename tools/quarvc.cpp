// QuarvC: the compressor. Turns a video, a picture, a numbered sequence or a list file into a
// Quarver file (8-bit palette pictures, key and delta frames, sound interleaved frame by frame) at
// the compression amounts asked for, or into an FLC or AVI animation or a series of pictures
// through the same palette and frame handling.
#include "media/codec/encoder.h"
#include "media/container/qrvfile.h"
#include "media/input.h"
#include "media/palette.h"
#include "media/writers.h"
#include "platform/files.h"
#include "tools/common/inputs.h"
#include "tools/common/progress.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <sstream>

namespace qv::tools {
namespace {

using media::codec::Amount;

// Pictures are held while the palette learns from them; past this many bytes the palette is
// made from what was seen and the rest streams through.
constexpr size_t kLearnBytes = size_t(512) << 20;
constexpr int64_t kMaxFrames = 1000000;

std::optional<Amount> AmountSwitch(const ToolArgs& args, char letter, std::optional<Amount> dflt,
                                   std::string& error) {
    std::optional<std::string> text = args.Value(letter);
    if (!text || Trim(*text).empty()) return dflt;
    std::optional<long long> v = ParseInteger(Trim(*text));
    std::optional<Amount> amount = v ? media::codec::ParseAmount(*v) : std::nullopt;
    if (!amount) error = std::string("Error, /") + letter + *text + " is not a compression amount.";
    return amount;
}

// A whole number switch into `value`, which keeps its default when the switch is absent.
bool Number(const ToolArgs& args, char letter, long long low, long long high, long long& value,
            std::string& error) {
    std::optional<long long> v = NumberSwitch(args, letter, low, high, value, error);
    if (v) value = *v;
    return v.has_value();
}

// The expert settings: one line "start end amount key" per range of frames. The program passes
// the file's name after a "*".
bool ReadFrameSettings(const std::string& value, std::vector<media::codec::FrameRange>& ranges,
                       std::string& error) {
    std::string name = Trim(value);
    if (!name.empty() && name[0] == '*') name = Trim(name.substr(1));
    std::optional<std::string> text = ReadInput(name, error);
    if (!text) return false;
    std::istringstream lines(*text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (Trim(line).empty()) continue;
        std::istringstream fields(line);
        std::string first, last, rate, key, extra;
        fields >> first >> last >> rate >> key;
        auto f = ParseInteger(first), l = ParseInteger(last), k = ParseInteger(key),
             r = ParseInteger(rate);
        std::optional<Amount> amount = r ? media::codec::ParseAmount(*r) : std::nullopt;
        if (!f || !l || !k || !amount || *f < 1 || *l < *f || (fields >> extra)) {
            error = "Error, line " + std::to_string(lineNo) + " of the frame settings file " +
                    name + " is not \"start end rate key\": " + Trim(line);
            return false;
        }
        ranges.push_back({*f, *l, *amount, *k != 0});
    }
    return true;
}

enum class OutputKind { Qrv, Flc, Avi, Pictures };

struct Settings {
    std::string input, output;
    OutputKind kind = OutputKind::Qrv;
    media::PictureType pictureType = media::PictureType::Bmp;
    media::codec::EncoderOptions encoder;
    media::PaletteOptions palette;
    long long heightMode = 0, lossy = 0, soundRate = 0, soundBits = 0, soundChannels = 0;
    long long start = 0, end = 0, x = 0, y = 0, width = 0, height = 0;
    std::optional<int32_t> forced, adjust;
    bool ring = false, mix = false, overwrite = false;
};

bool ReadSettings(const ToolArgs& args, Settings& s, std::string& error) {
    if (args.files.empty()) {
        error = "Error, no input file was named.";
        return false;
    }
    s.input = args.files[0];
    s.output = args.files.size() > 1 ? args.files[1] : DefaultOutputName(s.input, ".qrv");
    std::string ext = LowerExtension(s.output);
    if (ext == ".qrv") {
        s.kind = OutputKind::Qrv;
    } else if (ext == ".flc" || ext == ".fli") {
        s.kind = OutputKind::Flc;
    } else if (ext == ".avi") {
        s.kind = OutputKind::Avi;
    } else if (auto type = media::PictureTypeForName(s.output)) {
        s.kind = OutputKind::Pictures;
        s.pictureType = *type;
    } else {
        error = "Error, QuarvC cannot write " +
                (ext.empty() ? std::string("files without an "
                                           "extension")
                             : ext + " files") +
                " (" + s.output +
                "); it writes .qrv, .flc, .avi, .bmp, .jpg, .tga, .tif, .pcx and .gif.";
        return false;
    }

    std::optional<Amount> regular = AmountSwitch(args, 'N', Amount{Amount::Rate, 240000}, error);
    if (!regular) return false;
    std::optional<Amount> key = AmountSwitch(args, 'K', Amount{Amount::Error, 20}, error);
    if (!key) return false;
    s.encoder.regular = *regular;
    s.encoder.key = *key;
    long long autoKey = 0, keyEvery = 0, colours = 256, first = 0, rotation = 0, halftone = 0,
              inputPalettes = 0, system = 0, every = 0;
    s.lossy = 0;
    if (!Number(args, 'V', 0, 100, autoKey, error) ||
        !Number(args, 'J', 0, 99999999, keyEvery, error) ||
        !Number(args, 'Z', 0, 2, s.heightMode, error) ||
        !Number(args, 'S', 0, 99999999, s.start, error) ||
        !Number(args, 'E', 0, 99999999, s.end, error) || !Number(args, 'X', 0, 65535, s.x, error) ||
        !Number(args, 'Y', 0, 65535, s.y, error) || !Number(args, 'W', 0, 16384, s.width, error) ||
        !Number(args, 'H', 0, 16384, s.height, error) ||
        !Number(args, 'L', -1, 9, s.lossy, error) ||
        !Number(args, 'R', 0, 192000, s.soundRate, error) ||
        !Number(args, 'B', 0, 16, s.soundBits, error) ||
        !Number(args, 'C', 0, 2, s.soundChannels, error) ||
        !Number(args, 'Q', 1, 256, colours, error) || !Number(args, 'I', 0, 255, first, error) ||
        !Number(args, '$', 0, 255, rotation, error) || !Number(args, 'T', 0, 2, halftone, error) ||
        !Number(args, 'P', 0, 2, inputPalettes, error) || !Number(args, 'D', 0, 2, system, error) ||
        !Number(args, 'U', 0, 99999999, every, error))
        return false;
    if (s.soundBits != 0 && s.soundBits != 8 && s.soundBits != 16) {
        error = "Error, /B" + *args.Value('B') + " is not 8 or 16 bits.";
        return false;
    }
    if (s.soundRate != 0 && s.soundRate < 1000) {
        error = "Error, /R" + *args.Value('R') + " is not a sound rate from 1000 to 192000 hz.";
        return false;
    }
    if (s.end > 0 && s.start > s.end) {
        error = "Error, the first frame (/S" + std::to_string(s.start) +
                ") lies after the last (/E" + std::to_string(s.end) + ").";
        return false;
    }
    s.encoder.autoKeyPercent = int(autoKey);
    s.encoder.keyEvery = int(keyEvery);
    s.palette.colours = int(colours);
    s.palette.first = int(first);
    s.palette.rotation = int(rotation);
    s.palette.halftone = media::Halftone(halftone);
    s.palette.inputPalettes = media::InputPalettes(inputPalettes);
    s.palette.system = media::SystemColours(system);
    s.palette.newEvery = int(std::min<long long>(every, INT32_MAX));
    if (auto name = args.Value('&'); name && !Trim(*name).empty()) {
        std::string file = Trim(*name);
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
            file = file.substr(1, file.size() - 2);
        media::Palette palette;
        if (!media::ReadPaletteFile(file, palette, error)) return false;
        s.palette.fromFile = palette;
    }
    if (!RateSwitch(args, 'F', s.forced, error) || !RateSwitch(args, 'A', s.adjust, error))
        return false;
    if (auto value = args.Value('@'); value && !ReadFrameSettings(*value, s.encoder.ranges, error))
        return false;
    s.ring = args.Has('G');
    s.mix = args.Has('M');
    s.overwrite = args.Has('O');
    return true;
}

// Keeps the even rows: the stored half of an interlaced or double-height picture.
void HalveHeight(media::Picture& p) {
    const int h = (p.height + 1) / 2;
    const size_t w = size_t(p.width);
    for (int y = 0; y < h; ++y) {
        std::copy_n(p.rgb.begin() + long(size_t(2 * y) * w * 3), w * 3,
                    p.rgb.begin() + long(size_t(y) * w * 3));
        if (p.hasPalette)
            std::copy_n(p.indices.begin() + long(size_t(2 * y) * w), w,
                        p.indices.begin() + long(size_t(y) * w));
    }
    p.height = h;
    p.rgb.resize(size_t(h) * w * 3);
    if (p.hasPalette) p.indices.resize(size_t(h) * w);
}

// The indexed picture as a full Picture, or mixed half and half with the original.
media::Picture OutputPicture(const media::IndexedPicture& indexed, const media::Picture& original,
                             bool mix) {
    media::Picture p;
    p.width = indexed.width;
    p.height = indexed.height;
    p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
    for (size_t i = 0; i < indexed.indices.size(); ++i) {
        const media::Rgb& c = indexed.palette[indexed.indices[i]];
        p.rgb[3 * i] = c.r;
        p.rgb[3 * i + 1] = c.g;
        p.rgb[3 * i + 2] = c.b;
    }
    if (mix && original.rgb.size() == p.rgb.size()) {
        for (size_t i = 0; i < p.rgb.size(); ++i)
            p.rgb[i] = uint8_t((int(p.rgb[i]) + int(original.rgb[i]) + 1) / 2);
        return p;
    }
    p.hasPalette = true;
    p.indices = indexed.indices;
    p.palette = indexed.palette;
    return p;
}

int32_t RateFieldOf(media::Rational rate) {
    double time = 100000.0 * double(rate.den) / double(rate.num);
    return -int32_t(std::clamp<double>(std::lround(time), 1, INT32_MAX));
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

Outcome Compress(const ToolArgs& args) {
    const auto started = std::chrono::steady_clock::now();
    Settings s;
    std::string error;
    if (!ReadSettings(args, s, error)) return Failed(error);
    // An existing output is left alone unless /O: said before any work is done.
    if (s.kind != OutputKind::Pictures && !media::CheckTarget(s.output, s.overwrite, error))
        return Failed(error);

    media::PictureOptions pictureOptions;
    pictureOptions.firstFrame = long(s.start);
    pictureOptions.lastFrame = long(s.end);
    pictureOptions.crop = {int(s.x), int(s.y), int(s.width), int(s.height)};
    std::unique_ptr<media::PictureInput> input =
        media::PictureInput::Open(s.input, pictureOptions, error);
    if (!input) return Failed(error);
    const int width = input->Width(), shownHeight = input->Height();
    const media::Rational inRate = input->FrameRate();
    const int64_t inTime = media::qrv::FrameTime(RateFieldOf(inRate));
    int32_t rateField = s.forced.value_or(RateFieldOf(inRate));
    if (s.adjust) rateField = *s.adjust;
    const int64_t outTime = media::qrv::FrameTime(rateField);
    s.encoder.frameTime = outTime;

    // The sound of the frames kept, at the rate and channels asked for.
    media::Sound sound;
    sound.channels = 0; // none unless the input has some and it is wanted
    int soundBits = 16;
    if (s.lossy >= 0) {
        media::SoundOptions soundOptions;
        soundOptions.rate = int(s.soundRate);
        soundOptions.channels = int(s.soundChannels);
        soundOptions.startMs = s.start > 1 ? (s.start - 1) * inTime / 100 : 0;
        soundOptions.endMs = s.end > 0 ? s.end * inTime / 100 : 0;
        std::string soundError;
        if (auto in = media::SoundInput::Open(s.input, soundOptions, soundError)) {
            soundBits = s.soundBits ? int(s.soundBits) : (in->SourceFormat().bits == 8 ? 8 : 16);
            sound.rate = in->Rate();
            sound.channels = in->Channels();
            media::Sound piece;
            while (in->Next(piece, soundError))
                sound.samples.insert(sound.samples.end(), piece.samples.begin(),
                                     piece.samples.end());
            if (!soundError.empty()) return Failed(soundError);
        } else {
            sound.channels = 0; // an input without sound
        }
    }
    const bool withSound = s.kind == OutputKind::Qrv && sound.channels > 0 && sound.rate > 0;

    media::qrv::Header header;
    header.width = width;
    header.height = shownHeight;
    header.rateField = rateField;
    header.heightMode = media::qrv::HeightMode(s.heightMode);
    if (s.ring) header.flags |= media::qrv::kFlagRing;
    media::PaletteMaker maker(s.palette);
    header.rotationFirst = uint8_t(maker.Range().rotationFirst);
    header.rotationCount = uint8_t(maker.Range().rotationCount);
    if (withSound) {
        header.soundRate = uint32_t(sound.rate);
        header.soundChannels = uint8_t(sound.channels);
        header.soundBits = uint8_t(soundBits);
        header.soundLevel = uint8_t(s.lossy);
        header.soundCoding = s.lossy > 0      ? media::qrv::SoundCoding::Adpcm
                             : soundBits == 8 ? media::qrv::SoundCoding::Pcm8
                                              : media::qrv::SoundCoding::Pcm16;
    }
    const int storedHeight = header.StoredHeight();
    media::codec::Encoder encoder(s.encoder, width, storedHeight, header);

    // With a data rate, a second of sound alone must fit it, or no frame can.
    if (withSound && s.encoder.regular.kind == Amount::Rate) {
        const size_t perSecond = media::codec::SoundBytes(size_t(sound.rate), sound.channels,
                                                          header.soundCoding, int(s.lossy));
        if (int64_t(perSecond) >= s.encoder.regular.value)
            return Failed("Error, the sound alone needs " + Thousands(perSecond) +
                          " bytes per second, more than the data rate of " +
                          Thousands(uint64_t(s.encoder.regular.value)) +
                          " (choose a lossier sound with /L, a lower /R, or no sound with /L-1).");
    }

    std::unique_ptr<media::PictureWriter> writer;
    media::qrv::Writer qrvWriter;
    const media::Rational outRate{100000, outTime};
    if (s.kind == OutputKind::Flc)
        writer = media::OpenFlcWriter(s.output, width, shownHeight, outRate, s.overwrite, error);
    else if (s.kind == OutputKind::Avi)
        writer =
            media::OpenAviWriter(s.output, width, shownHeight, outRate, !s.mix, s.overwrite, error);
    else if (s.kind == OutputKind::Pictures)
        writer = media::OpenPictureSeries(s.output, s.pictureType, s.overwrite, error);
    if (s.kind != OutputKind::Qrv && !writer) return Failed(error);

    // Output frame k shows input frame k, or with /A the input frame shown at its middle.
    auto sourceOf = [&](int64_t k) { return s.adjust ? (k * outTime + outTime / 2) / inTime : k; };
    std::optional<int64_t> inCount = input->FrameCount();
    auto outCountFor = [&](int64_t n) {
        return s.adjust ? std::max<int64_t>(1, (n * inTime + outTime / 2) / outTime) : n;
    };
    const int64_t expected = inCount ? outCountFor(*inCount) + (s.ring ? 1 : 0) : 0;
    ProgressBegin(args);

    std::deque<media::Picture> held; // pictures read and not yet needed, from heldFirst on
    int64_t heldFirst = 0, read = 0, next = 0;
    size_t heldBytes = 0;
    bool learning = true;
    std::optional<media::IndexedPicture> firstIndexed;
    uint64_t bytes = 0;
    uint32_t dropped = 0;

    auto soundOf = [&](int64_t k) -> std::span<const int16_t> {
        if (!withSound) return {};
        auto at = [&](int64_t f) {
            int64_t frames = f * int64_t(sound.rate) * outTime / 100000;
            return size_t(std::min<int64_t>(frames, sound.Frames())) * size_t(sound.channels);
        };
        return std::span<const int16_t>(sound.samples).subspan(at(k), at(k + 1) - at(k));
    };
    auto emit = [&](int64_t k, const media::IndexedPicture& indexed,
                    const media::Picture& original) -> bool {
        if (s.kind == OutputKind::Qrv) {
            media::codec::FrameStats stats;
            std::vector<uint8_t> record = encoder.EncodeFrame(indexed, soundOf(k), stats);
            dropped += stats.pictureDropped;
            bytes += record.size();
            qrvWriter.AddFrame(std::move(record));
        } else {
            media::Picture out = OutputPicture(indexed, original, s.mix);
            if (!writer->Add(out, error)) return false;
        }
        Progress(k + 1, expected,
                 "frame " + std::to_string(k + 1) + " of " +
                     (expected ? std::to_string(expected) : std::string("?")));
        return true;
    };
    // Writes every output frame whose source has been read (all of them at the end).
    auto drain = [&](bool atEnd) -> bool {
        const int64_t total = atEnd ? outCountFor(read) : INT64_MAX;
        while (next < total && next < kMaxFrames) {
            int64_t src = std::min(sourceOf(next), read - 1);
            if (!atEnd && src >= read) break;
            if (!atEnd && learning) break;
            while (heldFirst < src) {
                heldBytes -= held.front().rgb.size();
                held.pop_front();
                ++heldFirst;
            }
            media::IndexedPicture indexed = maker.Map(src, held.front());
            if (next == 0) firstIndexed = indexed;
            if (!emit(next, indexed, held.front())) return false;
            ++next;
        }
        return true;
    };

    media::Picture picture;
    while (input->Next(picture, error)) {
        if (s.heightMode > 0) HalveHeight(picture);
        if (learning) maker.Learn(read, picture);
        heldBytes += picture.rgb.size();
        held.push_back(std::move(picture));
        picture = {};
        ++read;
        if (read > kMaxFrames)
            return Failed("Error, " + s.input + " has more than " + Thousands(kMaxFrames) +
                          " frames.");
        if (learning && heldBytes > kLearnBytes) learning = false;
        if (!learning && !drain(false)) return Failed(error);
    }
    if (!error.empty()) return Failed(error);
    if (read == 0) return Failed("Error, " + s.input + " holds no pictures.");
    learning = false;
    if (!drain(true)) return Failed(error);
    if (s.ring && firstIndexed) {
        // A ring ends with the first frame again, so that looping shows no jump.
        media::Picture original = OutputPicture(*firstIndexed, {}, false);
        if (!emit(0, *firstIndexed, original)) return Failed(error);
        ++next;
    }

    std::vector<std::string> lines{"QuarvC: " + s.input + " compressed into " + s.output + "."};
    const std::string size = std::to_string(width) + " x " + std::to_string(shownHeight);
    if (s.kind == OutputKind::Qrv) {
        header.keyFrames = encoder.KeyFrames();
        header.soundFrames =
            withSound
                ? uint32_t(std::min<int64_t>(sound.Frames(), next * sound.rate * outTime / 100000))
                : 0;
        if (!qrvWriter.Finish(s.output, header, s.overwrite, error)) return Failed(error);
        // The rate reached, counted the way the data-rate analysis counts it.
        const size_t window = size_t(std::max<int64_t>(1, 100000 / outTime));
        uint64_t sum = 0, most = 0;
        for (size_t i = 0; i < qrvWriter.FrameCount(); ++i) {
            sum += i == 0 ? 0 : qrvWriter.Frame(i).size();
            if (i >= window) sum -= i - window == 0 ? 0 : qrvWriter.Frame(i - window).size();
            uint64_t count = std::min(i + 1, window);
            most = std::max(most, sum / count * 100000 / uint64_t(outTime));
        }
        uint64_t total = bytes + media::qrv::kHeaderSize + 4 * qrvWriter.FrameCount();
        lines.push_back(Thousands(qrvWriter.FrameCount()) +
                        " frames (key frames: " + Thousands(encoder.KeyFrames()) + ") of " + size +
                        " at " + DescribeRate(rateField) + ", " + Thousands(total) + " bytes.");
        std::string asked =
            s.encoder.regular.kind == Amount::Rate
                ? " (asked for " + Thousands(uint64_t(s.encoder.regular.value)) + ")"
                : "";
        lines.push_back("Data rate: at most " + Thousands(most) + " bytes per second" + asked +
                        ", " + Thousands(bytes * 100000 / (uint64_t(outTime) * next)) +
                        " on average.");
        if (dropped > 0)
            lines.push_back(Thousands(dropped) +
                            " frames repeat the picture before them to keep the rate.");
        if (withSound)
            lines.push_back("Sound: " + Thousands(uint64_t(sound.rate)) + " hz, " +
                            std::to_string(soundBits) + " bit, " +
                            (sound.channels == 2 ? "stereo" : "mono") + ", " +
                            (s.lossy == 0 ? std::string("lossless")
                                          : "lossy level " + std::to_string(s.lossy)) +
                            ".");
        else
            lines.push_back("No sound.");
    } else {
        if (!writer->Finish(error)) return Failed(error);
        std::vector<std::string> written = writer->Written();
        lines.push_back(Thousands(uint64_t(next)) + " frames of " + size + " at " +
                        DescribeRate(rateField) + ", " + Thousands(writer->Bytes()) + " bytes" +
                        (written.size() > 1 ? " in " + Thousands(written.size()) + " files, " +
                                                  written.front() + " to " + written.back()
                                            : std::string()) +
                        ".");
    }
    const double taken =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    lines.push_back("Done in " + Seconds(taken) + " seconds.");
    return Succeeded(lines);
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{
        "QuarvC",
        {"QuarvC input [output] [switches]: compresses into a Quarver file (.qrv), or an FLC, AVI "
         "or "
         "picture series (.flc .avi .bmp .jpg .tga .tif .pcx .gif).",
         "input: a file, a sequence such as pic????.bmp*1-120, or a list file (.lst).",
         "/N regular and /K key frames: 0 lossless, 1-100 total error %, above 100 bytes per "
         "second, -P % of the average frame, -(400+P) % of the frame.",
         "/J key frame at least every n frames, /V key frame at a change of n %, /Z1 interlace, "
         "/Z2 double height, /M mix the original (not .qrv).",
         "/S first frame, /E last frame, /F frame rate, /A adjust to frame rate, /G ring, /X /Y "
         "/W /H crop.",
         "/L sound: -1 none, 0 lossless, 1-9 lossy; /R rate, /B bits, /C channels.",
         "/Q colours, /I first index, /$ rotation colours, /T halftone, /P 8-bit palettes, /D "
         "system colours, /U new palette every n frames, /& palette file.",
         "/O overwrite, /@*file frame settings (start end amount key)."}};
    return RunTool(info, argc, argv, Compress);
}
