#include "tools/playback/movie.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/common/qrvsound.h"

#include <cstring>
#include <fstream>

namespace qv::tools::play {

namespace qrv = media::qrv;

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

bool ReadWav(std::span<const uint8_t> b, Track& t) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int bits = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = Le32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        size_t room = b.size() - pos - 8;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && size >= 16 && room >= 16) {
            if (Le16(body) != 1) return false; // PCM only
            t.channels = Le16(body + 2);
            t.rate = int(Le32(body + 4));
            bits = Le16(body + 14);
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            if (t.channels < 1 || t.channels > 2 || t.rate < 1000 || t.rate > 192000 ||
                (bits != 8 && bits != 16))
                return false;
            size_t bytes = std::min<size_t>(size, room);
            if (bits == 8) {
                for (size_t i = 0; i < bytes; ++i)
                    t.samples.push_back(int16_t((int(body[i]) - 128) << 8));
            } else {
                for (size_t i = 0; i + 1 < bytes; i += 2)
                    t.samples.push_back(int16_t(Le16(body + i)));
            }
            t.samples.resize(t.samples.size() - t.samples.size() % size_t(t.channels));
            return true;
        }
        if (size > room) return false;
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Where each frame ends in the file, from the frame table.
std::vector<uint64_t> FrameEnds(const std::vector<int32_t>& sizes) {
    std::vector<uint64_t> ends(sizes.size());
    uint64_t pos = qrv::kTableOffset + 4 * uint64_t(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        ends[i] = pos += uint64_t(sizes[i]);
    return ends;
}

} // namespace

bool DecodeTrack(std::span<const uint8_t> block, Track& track) {
    track.samples.clear();
    if (ReadWav(block, track)) return !track.samples.empty();
    track.rate = 11025;
    track.channels = 1;
    track.samples.clear();
    for (uint8_t byte : block)
        track.samples.push_back(int16_t((int(byte) - 128) << 8));
    return !track.samples.empty();
}

bool Movie::OpenFile(const std::string& name, bool preload, std::string& why) {
    if (preload) {
        std::ifstream in(plat::HostPath(name), std::ios::binary);
        if (!in) {
            why = plat::FileExists(name) ? "it cannot be read" : "it does not exist";
            return false;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (in.bad()) {
            why = "it cannot be read";
            return false;
        }
        return OpenBytes(std::move(bytes), why);
    }
    reader_ = std::make_unique<qrv::Reader>();
    if (!reader_->Open(name, why)) return false;
    header_ = reader_->header();
    fileSize_ = reader_->FileSize();
    ends_ = FrameEnds(reader_->FrameSizes());
    // The attached block lies after the last frame; it is read whole, as it is played whole.
    uint64_t start = ends_.empty() ? qrv::kTableOffset : ends_.back();
    if (header_.attachedBytes > 0 && start < fileSize_) {
        size_t size = size_t(std::min<uint64_t>(header_.attachedBytes, fileSize_ - start));
        std::vector<uint8_t> block(size);
        std::ifstream in(plat::HostPath(name), std::ios::binary);
        in.seekg(std::streamoff(start));
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(size));
        block.resize(size_t(in.gcount()));
        ReadAttached(block);
    }
    return true;
}

bool Movie::OpenBytes(std::string bytes, std::string& why) {
    reader_.reset();
    bytes_ = std::move(bytes);
    std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size());
    qrv::MemoryFile file;
    if (!qrv::ParseFile(all, file, why)) return false;
    header_ = file.header;
    frames_ = std::move(file.frames);
    fileSize_ = bytes_.size();
    std::vector<int32_t> sizes;
    for (const auto& f : frames_)
        sizes.push_back(int32_t(f.size()));
    ends_ = FrameEnds(sizes);
    uint64_t start = ends_.empty() ? qrv::kTableOffset : ends_.back();
    if (header_.attachedBytes > 0 && start < fileSize_)
        ReadAttached(all.subspan(
            size_t(start), size_t(std::min<uint64_t>(header_.attachedBytes, fileSize_ - start))));
    return true;
}

void Movie::ReadAttached(std::span<const uint8_t> block) {
    attached_ = Track{};
    // A file carries one sound track, numbered in its header; an older mixer's block behind the
    // frames is that track too.
    if (DecodeTrack(block, attached_))
        attached_.number = SoundTrack(header_);
    else
        attached_ = Track{};
}

int Movie::SoundTrackNumber() const {
    return SoundTrack(header_);
}

bool Movie::ReadFrame(int32_t index, std::vector<uint8_t>& record, std::string& why) {
    if (reader_) return reader_->ReadFrame(index, record, why);
    if (index < 0 || size_t(index) >= frames_.size()) {
        why = "there is no frame " + std::to_string(int64_t(index) + 1);
        return false;
    }
    record.assign(frames_[size_t(index)].begin(), frames_[size_t(index)].end());
    return true;
}

} // namespace qv::tools::play
