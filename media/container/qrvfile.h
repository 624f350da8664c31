#pragma once
// The ".qrv" container: a 104-byte header, a table of frame sizes, then the frames one after
// another, each a run of chunks (palette, picture, sound). Only the layout lives here: what is
// inside a picture or sound chunk is the codec's business (media/codec/). The analysis, the tools
// and the fuzz targets all read through this one module, so a damaged file is judged the same
// everywhere. docs/qrv-format.md describes the bytes for anyone writing a player.
//
// Names are program paths, as everywhere in the tools ("C:\clip.qrv", "clip.qrv").
#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::media::qrv {

constexpr size_t kHeaderSize = 104;
constexpr size_t kTableOffset = 104;
constexpr int32_t kDefaultRateField = -10000; // 10 frames per second

// Header flags (offset 20).
constexpr uint32_t kFlagRing = 1; // the last frame is the first again: loop from frame 2

// How the stored picture height relates to the shown one (offset 50).
enum class HeightMode : uint8_t { Full = 0, Interlace = 1, Double = 2 };

// Sound coding (offset 42).
enum class SoundCoding : uint8_t { Pcm16 = 0, Pcm8 = 1, Adpcm = 2 };

// Chunk types inside a frame.
enum class ChunkType : uint8_t { Palette = 1, KeyPicture = 2, DeltaPicture = 3, Sound = 4 };

struct Header {
    int32_t width = 0; // shown picture size
    int32_t height = 0;
    int32_t frameCount = 0; // entries in the frame table
    int32_t rateField = kDefaultRateField;
    uint32_t flags = 0;
    uint32_t frameBytes = 0;    // all frame records together (saturates at 4 GiB - 1)
    uint32_t attachedBytes = 0; // an opaque block after the last frame (older mixers)
    int32_t attachedTrack = 0;
    uint32_t soundRate = 0; // 0: no sound
    uint8_t soundChannels = 0;
    uint8_t soundBits = 0; // what the sound is played as: 8 or 16
    SoundCoding soundCoding = SoundCoding::Pcm16;
    uint8_t soundLevel = 0;    // 0 lossless, 1 to 9 lossier
    uint32_t soundFrames = 0;  // sample frames of the whole track
    uint8_t rotationFirst = 0; // palette entries the player cycles
    uint8_t rotationCount = 0;
    HeightMode heightMode = HeightMode::Full;
    uint8_t version = 1;
    uint32_t keyFrames = 0;
    uint32_t largestFrame = 0; // bytes of the largest frame record

    int32_t StoredHeight() const {
        return heightMode == HeightMode::Full ? height : (height + 1) / 2;
    }
    bool HasSound() const { return soundRate > 0 && soundChannels > 0; }
};

// The frame time in 10-microsecond units: R x 100 for R >= 0 (milliseconds), -R below 0.
int64_t FrameTime(int32_t rateField);

void FormatHeader(const Header& header, uint8_t out[kHeaderSize]);
// Checks the magic and every field a reader relies on; false with `why` ("its frame count is
// negative"). `fileSize`, when known, also bounds the frame count by the table it needs.
// A frame rate field of 0 is refused unless `zeroRate` allows it (for QuarvFR, which sets it).
enum class ZeroRate { Refused, Allowed };
bool ParseHeader(const uint8_t* bytes, size_t size, uint64_t fileSize, Header& header,
                 std::string& why, ZeroRate zeroRate = ZeroRate::Refused);

// One chunk of a frame record: type (1 byte), payload length (4 bytes), payload.
struct Chunk {
    ChunkType type;
    std::span<const uint8_t> payload;
};
bool SplitChunks(std::span<const uint8_t> record, std::vector<Chunk>& chunks, std::string& why);
void AppendChunk(std::vector<uint8_t>& record, ChunkType type, std::span<const uint8_t> payload);

// A whole file in memory (a fuzz input, a small file): header, and each frame's record as a view
// into `bytes`. Every size is checked against the bytes present.
struct MemoryFile {
    Header header;
    std::vector<std::span<const uint8_t>> frames;
};
bool ParseFile(std::span<const uint8_t> bytes, MemoryFile& file, std::string& why);

// Reads a file from disk: the header at once, the frame table in large blocks, the frames in
// order or by number.
class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // False with a report-ready reason in `why` ("it is not a Quarver file", "its frame table is
    // cut short", ...). `name` is only opened, never changed.
    bool Open(const std::string& name, std::string& why, ZeroRate zeroRate = ZeroRate::Refused);
    const Header& header() const { return header_; }
    uint64_t FileSize() const { return fileSize_; }

    // The frame table, checked against the file: every size >= 0 and the frames inside it.
    const std::vector<int32_t>& FrameSizes() const { return sizes_; }
    // Frame `index` (from 0) into `record`; false with `why` when it cannot be read.
    bool ReadFrame(int32_t index, std::vector<uint8_t>& record, std::string& why);

private:
    int fd_ = -1;
    Header header_;
    uint64_t fileSize_ = 0;
    std::vector<int32_t> sizes_;
    std::vector<uint64_t> offsets_;
};

// Only the header and the frame table, for tools that need nothing else (the data-rate
// analysis): the table is delivered block by block and the frames are never checked.
class TableReader {
public:
    enum class Result { Ok, CannotOpen, NotQrv, ShortHeader };
    // Reads the magic and the header. A file shorter than the header but holding the count and
    // rate fields (20 bytes) still opens, with `completeHeader` false.
    Result Open(const std::string& name);
    int32_t FrameCount() const { return count_; }
    int32_t RateField() const { return rate_; }
    bool CompleteHeader() const { return complete_; }
    std::optional<uint64_t> FileSize() const { return file_.Size(); }
    // Up to `max` further table entries; fewer only where the file ends (a read error counts as
    // the end, so that what came before it is still used). Entries past the frame count are
    // never returned.
    size_t Next(int32_t* sizes, size_t max);

private:
    plat::File file_;
    int32_t count_ = 0;
    int32_t rate_ = 0;
    bool complete_ = false;
    int64_t delivered_ = 0;
};

// Writes `name` (a program path) through a temporary file beside it that replaces it only when
// `fill` has written everything to the descriptor it gets and the data reached the disk; on any
// failure (a full disk too) the temporary file is removed and an existing target stays as it was.
// An existing target is replaced only with `overwrite` and never when it is read-only. `error` is
// a report line ("Error, clip.qrv already exists and was left alone (use /O to overwrite it).").
bool WriteReplacing(const std::string& name, bool overwrite,
                    const std::function<bool(int fd)>& fill, std::string& error);

// Writes a file: frames are kept as they come and the whole file is written at Finish() into a
// temporary file beside the target, which then replaces it; on any failure (a full disk too)
// nothing is left behind and an existing target stays as it was.
class Writer {
public:
    void AddFrame(std::vector<uint8_t> record);
    size_t FrameCount() const { return frames_.size(); }
    uint64_t Bytes() const { return bytes_; }
    const std::vector<uint8_t>& Frame(size_t index) const { return frames_[index]; }
    // `header`'s frame count, frame bytes and largest frame are filled in here.
    bool Finish(const std::string& name, Header header, bool overwrite, std::string& error);

private:
    std::vector<std::vector<uint8_t>> frames_;
    uint64_t bytes_ = 0;
};

} // namespace qv::media::qrv
