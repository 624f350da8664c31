// QrvInfo: the properties of a file. For a Quarver file everything its header and frames tell:
// picture size, frames, frame rate, running time, key frames, palette, sound and data rate (the
// largest one-second average as the data-rate analysis shows it); for any other media what FFmpeg
// can tell about its container and streams.
#include "analysis/core/qrvfile.h"
#include "media/container/qrvfile.h"
#include "media/probe.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tools/common/qrvformat.h"
#include "tools/common/qrvsound.h"
#include "tools/common/toolfiles.h"
#include "tools/common/toolmain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qv::tools {
namespace {

namespace qrv = media::qrv;

constexpr size_t kListedKeyFrames = 12;

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// What the frames hold, from their chunks alone (nothing is decoded).
struct Contents {
    std::vector<int32_t> keyFrames; // frame numbers from 1
    int firstPaletteEntries = 0;    // entries the first palette chunk sets
    int32_t paletteChanges = 0;     // palette chunks after the first
    int32_t keptPictures = 0;       // frames without a picture: the previous one stays
    uint64_t soundFrames = 0;       // sample frames of all sound chunks
    uint64_t soundBytes = 0;
};

bool ReadContents(qrv::Reader& reader, Contents& c, std::string& why) {
    std::vector<uint8_t> record;
    std::vector<qrv::Chunk> chunks;
    bool firstPalette = true;
    for (int32_t i = 0; i < reader.header().frameCount; ++i) {
        std::string frameWhy;
        if (!reader.ReadFrame(i, record, frameWhy) || !qrv::SplitChunks(record, chunks, frameWhy)) {
            why = "frame " + std::to_string(i + 1) + ": " + frameWhy;
            return false;
        }
        bool picture = false;
        for (const qrv::Chunk& chunk : chunks) {
            switch (chunk.type) {
            case qrv::ChunkType::Palette:
                if (firstPalette && chunk.payload.size() >= 2)
                    c.firstPaletteEntries = int(chunk.payload[1]) + 1;
                else
                    ++c.paletteChanges;
                firstPalette = false;
                break;
            case qrv::ChunkType::KeyPicture:
                c.keyFrames.push_back(i + 1);
                picture = true;
                break;
            case qrv::ChunkType::DeltaPicture:
                picture = true;
                break;
            case qrv::ChunkType::Sound:
                if (chunk.payload.size() >= 4)
                    c.soundFrames += uint64_t(chunk.payload[0]) | uint64_t(chunk.payload[1]) << 8 |
                                     uint64_t(chunk.payload[2]) << 16 |
                                     uint64_t(chunk.payload[3]) << 24;
                c.soundBytes += chunk.payload.size() + kChunkHeadBytes;
                break;
            }
        }
        if (!picture) ++c.keptPictures;
    }
    return true;
}

std::string KeyFrameLine(const Contents& c) {
    std::string line = "Key frames: " + Thousands(c.keyFrames.size());
    if (!c.keyFrames.empty()) {
        line += c.keyFrames.size() == 1 ? " (frame " : " (frames ";
        for (size_t k = 0; k < c.keyFrames.size() && k < kListedKeyFrames; ++k)
            line += (k ? ", " : "") + std::to_string(c.keyFrames[k]);
        line += c.keyFrames.size() > kListedKeyFrames ? ", ...)" : ")";
    }
    if (c.keptPictures > 0)
        line += "; " + Thousands(uint64_t(c.keptPictures)) + " frames keep the picture before them";
    return line + ".";
}

std::string PaletteLine(const qrv::Header& h, const Contents& c) {
    std::string line = "Palette: " + std::to_string(c.firstPaletteEntries) + " entries";
    line += c.paletteChanges == 0 ? ", never changed"
                                  : ", changed " + Thousands(uint64_t(c.paletteChanges)) +
                                        (c.paletteChanges == 1 ? " time" : " times");
    if (h.rotationCount > 0)
        line += "; entries " + std::to_string(h.rotationFirst) + " to " +
                std::to_string(h.rotationFirst + h.rotationCount - 1) + " rotate";
    return line + ".";
}

std::string SoundLine(const qrv::Header& h, const Contents& c) {
    if (!h.HasSound() && h.attachedBytes == 0) return "Sound: none.";
    std::string line = "Sound: 1 track";
    if (h.HasSound())
        line += " (track " + std::to_string(SoundTrack(h)) + "), " + DescribeSoundFormat(h) + ", " +
                SecondsText(double(c.soundFrames) / h.soundRate) + ", " + Thousands(c.soundBytes) +
                " bytes";
    if (h.attachedBytes > 0)
        line += (h.HasSound() ? "; " : " (track " + std::to_string(SoundTrack(h)) + "), ") +
                Thousands(h.attachedBytes) + " bytes attached after the frames";
    return line + ".";
}

std::string DataRateLine(const std::string& name, const std::vector<int32_t>& sizes,
                         int64_t frameTime) {
    uint64_t total = 0;
    int32_t largest = 0;
    size_t largestAt = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        total += uint64_t(sizes[i]);
        if (sizes[i] > largest) {
            largest = sizes[i];
            largestAt = i + 1;
        }
    }
    if (sizes.empty()) return "Data rate: no frames.";
    const double seconds = double(frameTime) * double(sizes.size()) / 100000.0;
    std::string line = "Data rate: " + Thousands(uint64_t(double(total) / seconds)) +
                       " bytes per second on average";
    // The same running average the analysis window draws, so that the two always agree.
    RateSeries series;
    if (LoadRateSeries(name, true, series) && !series.averageValues.empty()) {
        const std::span<const int32_t> averages = series.averageValues.counts();
        const auto top = std::max_element(averages.begin(), averages.end());
        line += ", " + Thousands(uint64_t(series.averageValues.ValueOf(*top))) +
                " at most over one second (up to frame " +
                std::to_string(top - averages.begin() + 1) + ")";
    }
    return line + "; largest frame " + Thousands(uint64_t(largest)) + " bytes (frame " +
           std::to_string(largestAt) + ").";
}

bool DescribeQrv(const std::string& name, std::vector<std::string>& lines, std::string& error) {
    qrv::Reader reader;
    std::string why;
    if (!reader.Open(name, why)) {
        error = why == "it does not exist" ? "Error, cannot find " + name + "."
                                           : "Error, " + name + " is damaged (" + why + ").";
        return false;
    }
    const qrv::Header& h = reader.header();
    Contents contents;
    if (!ReadContents(reader, contents, why)) {
        error = "Error, " + name + " is damaged (" + why + ").";
        return false;
    }
    const int64_t frameTime = qrv::FrameTime(h.rateField);
    std::string first =
        name + ": Quarver file, " + std::to_string(h.width) + " x " + std::to_string(h.height);
    if (h.heightMode == qrv::HeightMode::Interlace) first += " (interlaced)";
    if (h.heightMode == qrv::HeightMode::Double) first += " (lines doubled)";
    first += ", " + Thousands(uint64_t(h.frameCount)) + " frames at " + DescribeRate(h.rateField) +
             " (frame rate field " + std::to_string(h.rateField) + "), running time " +
             SecondsText(double(frameTime) * h.frameCount / 100000.0) + ", " +
             Thousands(reader.FileSize()) + " bytes";
    if (h.flags & qrv::kFlagRing) first += ", a ring (the last frame is the first again)";
    lines.push_back(first + ".");
    lines.push_back(KeyFrameLine(contents));
    lines.push_back(PaletteLine(h, contents));
    lines.push_back(SoundLine(h, contents));
    lines.push_back(DataRateLine(name, reader.FrameSizes(), frameTime));
    return true;
}

std::string StreamLine(const media::StreamFacts& s) {
    using Kind = media::StreamFacts::Kind;
    std::string line;
    switch (s.kind) {
    case Kind::Video:
        line = (s.still ? "Picture: " : "Video: ") + s.codec + ", " + std::to_string(s.width) +
               " x " + std::to_string(s.height);
        if (!s.pixels.empty()) line += " (" + s.pixels + ")";
        if (!s.still && s.rateNum > 0)
            line += ", " + Fixed(double(s.rateNum) / double(s.rateDen), 3) + " frames per second";
        if (s.frames > 0) line += ", " + Thousands(uint64_t(s.frames)) + " frames";
        break;
    case Kind::Audio:
        line = "Sound: " + s.codec + ", " + std::to_string(s.sampleRate) + " hz";
        if (s.bits > 0) line += ", " + std::to_string(s.bits) + " bit";
        line += s.channels == 1   ? ", mono"
                : s.channels == 2 ? ", stereo"
                                  : ", " + std::to_string(s.channels) + " channels";
        break;
    case Kind::Subtitle:
        line = "Subtitles: " + s.codec;
        break;
    default:
        line = "Data: " + s.codec;
        break;
    }
    if (s.seconds > 0) line += ", " + SecondsText(s.seconds);
    if (s.bitRate > 0) line += ", " + Thousands(uint64_t(s.bitRate / 1000)) + " kbit/s";
    if (!s.language.empty() && s.language != "und") line += ", language " + s.language;
    return line + ".";
}

bool DescribeMedia(const std::string& name, uint64_t size, std::vector<std::string>& lines) {
    media::MediaFacts facts;
    std::string error;
    if (!media::ProbeMedia(name, facts, error)) {
        lines.push_back(name + ": " + Thousands(size) +
                        " bytes, neither a Quarver file nor media that FFmpeg can read.");
        return true;
    }
    std::string first = name + ": " + facts.format;
    if (facts.seconds > 0) first += ", running time " + SecondsText(facts.seconds);
    first += ", " + Thousands(size) + " bytes";
    if (facts.bitRate > 0) first += ", " + Thousands(uint64_t(facts.bitRate / 1000)) + " kbit/s";
    lines.push_back(first + ".");
    for (const media::StreamFacts& s : facts.streams)
        lines.push_back(StreamLine(s));
    return true;
}

bool HasQrvMagic(const std::string& name) {
    plat::File file;
    char magic[4] = {};
    return file.Open(name, plat::File::Mode::Read) && file.Read(magic, 4) == 4 &&
           std::memcmp(magic, "QRV2", 4) == 0;
}

Outcome Describe(const ToolArgs& args) {
    if (args.files.empty()) return Failed("Error, no file was named.");
    std::vector<std::string> lines;
    bool ok = true;
    for (const std::string& name : args.files) {
        std::string error;
        if (!plat::FileExists(name)) {
            error = plat::DirectoryExists(name) ? "Error, " + name + " is a directory."
                                                : "Error, cannot find " + name + ".";
        } else if (HasQrvMagic(name) || LowerExtension(name) == ".qrv") {
            DescribeQrv(name, lines, error);
        } else {
            DescribeMedia(name, plat::GetFileSize(name).value_or(0), lines);
        }
        if (!error.empty()) {
            lines.push_back(error);
            ok = false;
        }
    }
    lines[0] = "QrvInfo: " + lines[0];
    return Outcome{ok, lines};
}

} // namespace
} // namespace qv::tools

int main(int argc, char** argv) {
    using namespace qv::tools;
    ToolInfo info{"QrvInfo",
                  {"QrvInfo file...: the properties of Quarver files (picture size, frames, frame "
                   "rate, running time, key frames, palette, sound, data rate) and what FFmpeg "
                   "can tell about any other media."}};
    return RunTool(info, argc, argv, Describe);
}
