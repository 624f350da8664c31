#include "media/container/qrvfile.h"

#include "media/container/target.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::media::qrv {

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'V', '2'};
constexpr size_t kHeaderFields = 20; // magic, two unread words, count and rate
constexpr size_t kChunkHead = 5;
constexpr uint32_t kKnownFlags = kFlagRing;

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Reads until the buffer is full or the file ends; a read error counts as the end.
size_t ReadFully(plat::File& file, uint8_t* buffer, size_t count) {
    size_t got = 0;
    while (got < count) {
        int64_t n = file.Read(buffer + got, count - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

size_t PreadFully(int fd, uint8_t* buffer, size_t count, uint64_t offset) {
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(fd, buffer + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

} // namespace

int64_t FrameTime(int32_t rateField) {
    return rateField >= 0 ? int64_t(rateField) * 100 : -int64_t(rateField);
}

void FormatHeader(const Header& h, uint8_t out[kHeaderSize]) {
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kMagic, 4);
    Put32(out + 4, uint32_t(h.width));
    Put32(out + 8, uint32_t(h.height));
    Put32(out + 12, uint32_t(h.frameCount));
    Put32(out + 16, uint32_t(h.rateField));
    Put32(out + 20, h.flags);
    Put32(out + 24, h.frameBytes);
    Put32(out + 28, h.attachedBytes);
    Put32(out + 32, uint32_t(h.attachedTrack));
    Put32(out + 36, h.soundRate);
    out[40] = h.soundChannels;
    out[41] = h.soundBits;
    out[42] = uint8_t(h.soundCoding);
    out[43] = h.soundLevel;
    Put32(out + 44, h.soundFrames);
    out[48] = h.rotationFirst;
    out[49] = h.rotationCount;
    out[50] = uint8_t(h.heightMode);
    out[51] = h.version;
    Put32(out + 52, h.keyFrames);
    Put32(out + 56, h.largestFrame);
}

bool ParseHeader(const uint8_t* bytes, size_t size, uint64_t fileSize, Header& h, std::string& why,
                 ZeroRate zeroRate) {
    if (size < 4 || std::memcmp(bytes, kMagic, 4) != 0) {
        why = "it is not a Quarver file";
        return false;
    }
    if (size < kHeaderSize) {
        why = "its header is cut short";
        return false;
    }
    Header r;
    r.width = int32_t(Get32(bytes + 4));
    r.height = int32_t(Get32(bytes + 8));
    r.frameCount = int32_t(Get32(bytes + 12));
    r.rateField = int32_t(Get32(bytes + 16));
    r.flags = Get32(bytes + 20);
    r.frameBytes = Get32(bytes + 24);
    r.attachedBytes = Get32(bytes + 28);
    r.attachedTrack = int32_t(Get32(bytes + 32));
    r.soundRate = Get32(bytes + 36);
    r.soundChannels = bytes[40];
    r.soundBits = bytes[41];
    r.soundCoding = SoundCoding(bytes[42]);
    r.soundLevel = bytes[43];
    r.soundFrames = Get32(bytes + 44);
    r.rotationFirst = bytes[48];
    r.rotationCount = bytes[49];
    r.heightMode = HeightMode(bytes[50]);
    r.version = bytes[51];
    r.keyFrames = Get32(bytes + 52);
    r.largestFrame = Get32(bytes + 56);
    if (r.frameCount < 0) {
        why = "its frame count is negative";
        return false;
    }
    if (fileSize && kTableOffset + 4 * uint64_t(r.frameCount) > fileSize) {
        why = "its frame table is cut short";
        return false;
    }
    if (r.width < 0 || r.height < 0 || r.width > 16384 || r.height > 16384) {
        why = "its picture size " + std::to_string(r.width) + " x " + std::to_string(r.height) +
              " is out of range";
        return false;
    }
    if (FrameTime(r.rateField) == 0 && zeroRate == ZeroRate::Refused) {
        why = "its frame rate field is 0";
        return false;
    }
    if (uint8_t(r.heightMode) > 2) {
        why = "its height mode is unknown";
        return false;
    }
    if (r.soundRate > 0) {
        bool codingKnown = uint8_t(r.soundCoding) <= 2;
        if (!codingKnown || r.soundChannels < 1 || r.soundChannels > 2 ||
            (r.soundBits != 8 && r.soundBits != 16) || r.soundRate > 192000 || r.soundLevel > 9) {
            why = "its sound format is out of range";
            return false;
        }
    }
    if (int(r.rotationFirst) + int(r.rotationCount) > 256) {
        why = "its palette rotation range runs past entry 255";
        return false;
    }
    (void)kKnownFlags; // unknown flags are ignored: later writers may add some
    h = r;
    return true;
}

bool SplitChunks(std::span<const uint8_t> record, std::vector<Chunk>& chunks, std::string& why) {
    chunks.clear();
    size_t pos = 0;
    while (pos < record.size()) {
        if (record.size() - pos < kChunkHead) {
            why = "a chunk header is cut short";
            return false;
        }
        uint8_t type = record[pos];
        uint32_t length = Get32(record.data() + pos + 1);
        pos += kChunkHead;
        if (length > record.size() - pos) {
            why = "a chunk runs past the end of its frame";
            return false;
        }
        if (type >= uint8_t(ChunkType::Palette) && type <= uint8_t(ChunkType::Sound))
            chunks.push_back({ChunkType(type), record.subspan(pos, length)});
        // Chunks of unknown types are skipped, so that later writers can add kinds.
        pos += length;
    }
    return true;
}

void AppendChunk(std::vector<uint8_t>& record, ChunkType type, std::span<const uint8_t> payload) {
    size_t at = record.size();
    record.resize(at + kChunkHead);
    record[at] = uint8_t(type);
    Put32(record.data() + at + 1, uint32_t(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
}

namespace {

// The frame table against the bytes that follow it: every size at least 0, every frame inside.
bool CheckTable(const std::vector<int32_t>& sizes, uint64_t dataStart, uint64_t fileSize,
                std::vector<uint64_t>& offsets, std::string& why) {
    offsets.resize(sizes.size());
    uint64_t pos = dataStart;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < 0 || pos + uint64_t(sizes[i]) > fileSize) {
            why = "frame " + std::to_string(i + 1) + " runs past the end of the file";
            return false;
        }
        offsets[i] = pos;
        pos += uint64_t(sizes[i]);
    }
    return true;
}

} // namespace

bool ParseFile(std::span<const uint8_t> bytes, MemoryFile& file, std::string& why) {
    MemoryFile r;
    if (!ParseHeader(bytes.data(), bytes.size(), bytes.size(), r.header, why)) return false;
    std::vector<int32_t> sizes(size_t(r.header.frameCount));
    for (size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = int32_t(Get32(bytes.data() + kTableOffset + 4 * i));
    std::vector<uint64_t> offsets;
    if (!CheckTable(sizes, kTableOffset + 4 * uint64_t(sizes.size()), bytes.size(), offsets, why))
        return false;
    r.frames.reserve(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i)
        r.frames.push_back(bytes.subspan(size_t(offsets[i]), size_t(sizes[i])));
    file = std::move(r);
    return true;
}

Reader::~Reader() {
    if (fd_ >= 0) ::close(fd_);
}

bool Reader::Open(const std::string& name, std::string& why, ZeroRate zeroRate) {
    sizes_.clear();
    offsets_.clear();
    if (fd_ >= 0) ::close(fd_);
    std::string host = plat::HostPath(name);
    fd_ = host.empty() ? -1 : ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = plat::FileExists(name) ? std::string("it cannot be read: ") + std::strerror(errno)
                                     : std::string("it does not exist");
        return false;
    }
    fileSize_ = uint64_t(st.st_size);
    uint8_t head[kHeaderSize];
    size_t got = PreadFully(fd_, head, sizeof head, 0);
    if (!ParseHeader(head, got, fileSize_, header_, why, zeroRate)) return false;
    // The count is bounded by the file size above, so this allocation is what the file holds.
    sizes_.resize(size_t(header_.frameCount));
    std::vector<uint8_t> block(std::min<size_t>(sizes_.size() * 4, 1 << 20));
    size_t done = 0;
    while (done < sizes_.size()) {
        size_t entries = std::min(sizes_.size() - done, block.size() / 4);
        if (PreadFully(fd_, block.data(), entries * 4, kTableOffset + 4 * done) != entries * 4) {
            why = "its frame table cannot be read";
            return false;
        }
        for (size_t k = 0; k < entries; ++k)
            sizes_[done + k] = int32_t(Get32(block.data() + 4 * k));
        done += entries;
    }
    return CheckTable(sizes_, kTableOffset + 4 * uint64_t(sizes_.size()), fileSize_, offsets_, why);
}

bool Reader::ReadFrame(int32_t index, std::vector<uint8_t>& record, std::string& why) {
    if (index < 0 || size_t(index) >= sizes_.size()) {
        why = "there is no frame " + std::to_string(int64_t(index) + 1);
        return false;
    }
    record.resize(size_t(sizes_[size_t(index)]));
    if (PreadFully(fd_, record.data(), record.size(), offsets_[size_t(index)]) != record.size()) {
        why = "frame " + std::to_string(int64_t(index) + 1) + " cannot be read";
        return false;
    }
    return true;
}

TableReader::Result TableReader::Open(const std::string& name) {
    delivered_ = 0;
    if (!file_.Open(name, plat::File::Mode::Read)) return Result::CannotOpen;
    uint8_t head[kHeaderSize];
    size_t got = ReadFully(file_, head, sizeof head);
    if (got < 4 || std::memcmp(head, kMagic, 4) != 0) return Result::NotQrv;
    if (got < kHeaderFields) return Result::ShortHeader;
    count_ = int32_t(Get32(head + 12));
    rate_ = int32_t(Get32(head + 16));
    complete_ = got == kHeaderSize;
    return Result::Ok;
}

size_t TableReader::Next(int32_t* sizes, size_t max) {
    if (!complete_ || delivered_ >= count_) return 0;
    max = size_t(std::min<int64_t>(int64_t(max), count_ - delivered_));
    // Straight into the caller's entries: the table is little-endian like the usual host, so
    // only another host has to turn the bytes round.
    auto* bytes = reinterpret_cast<uint8_t*>(sizes);
    const size_t entries = ReadFully(file_, bytes, max * 4) / 4;
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t k = 0; k < entries; ++k)
            sizes[k] = int32_t(Get32(bytes + 4 * k));
    }
    delivered_ += int64_t(entries);
    if (entries < max) complete_ = false; // the file ended inside its table
    return entries;
}

void Writer::AddFrame(std::vector<uint8_t> record) {
    bytes_ += record.size();
    frames_.push_back(std::move(record));
}

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool WriteReplacing(const std::string& name, bool overwrite,
                    const std::function<bool(int fd)>& fill, std::string& error) {
    std::string host = plat::HostPath(name);
    if (name.empty() || host.empty()) {
        error = "Error, cannot write " + (name.empty() ? std::string("an unnamed file") : name) +
                ": no such drive.";
        return false;
    }
    if (!CheckTarget(name, overwrite, error)) return false;
    std::string temp;
    int fd = CreateTemporaryBeside(host, temp);
    if (fd < 0) {
        error = "Error, cannot write " + name + ": " + std::strerror(errno) + ".";
        return false;
    }
    errno = 0;
    bool ok = fill(fd) && ::fsync(fd) == 0;
    int savedErrno = errno ? errno : EIO;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), host.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "Error, cannot write " + name + ": " + std::strerror(savedErrno) + ".";
    }
    return ok;
}

bool Writer::Finish(const std::string& name, Header header, bool overwrite, std::string& error) {
    if (frames_.size() > size_t(INT32_MAX) / 4) {
        error = "Error, cannot write " + name + ": too many frames.";
        return false;
    }
    header.frameCount = int32_t(frames_.size());
    header.frameBytes = uint32_t(std::min<uint64_t>(bytes_, UINT32_MAX));
    header.largestFrame = 0;
    for (const auto& f : frames_)
        header.largestFrame = std::max(header.largestFrame, uint32_t(f.size()));
    header.attachedBytes = 0;

    std::vector<uint8_t> head(kHeaderSize + 4 * frames_.size());
    FormatHeader(header, head.data());
    for (size_t i = 0; i < frames_.size(); ++i)
        Put32(head.data() + kHeaderSize + 4 * i, uint32_t(frames_[i].size()));
    return WriteReplacing(
        name, overwrite,
        [&](int fd) {
            // Frames go out in batches of about a megabyte: few system calls, little memory.
            std::vector<uint8_t> batch = std::move(head);
            for (const auto& frame : frames_) {
                batch.insert(batch.end(), frame.begin(), frame.end());
                if (batch.size() >= (1 << 20)) {
                    if (!WriteAll(fd, batch.data(), batch.size())) return false;
                    batch.clear();
                }
            }
            return WriteAll(fd, batch.data(), batch.size());
        },
        error);
}

} // namespace qv::media::qrv
