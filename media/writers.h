#pragma once
// Writing pictures and sound into files a user can open anywhere: a numbered series of BMP,
// JPEG, TGA, TIFF, PCX or GIF pictures, an FLC animation, an AVI video, a PCM WAV sound.
//
// Every output is written under a temporary name beside its target and renamed into place only
// when it is complete; a writer that is destroyed before Finish succeeded leaves nothing behind.
// An existing target is replaced only when `overwrite` is set, and never when it is read-only.
// Failures are report lines ("Error, " + what failed).
#include "media/container/target.h"
#include "media/frame.h"
#include "media/input.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::media {

// A file written beside its target under a temporary name.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile(); // removes the temporary file unless it was committed

    // Creates the temporary file beside `target` (a program path) and opens it for writing.
    bool Create(const std::string& target, std::string& error);
    // The same for a target already resolved to its host path (`shown` names it in errors).
    bool CreateHost(const std::string& targetHost, const std::string& shown, std::string& error);
    std::FILE* Stream() const { return stream_; }
    const std::string& TempHostPath() const { return temp_; }
    const std::string& Target() const { return target_; }
    // Closes the stream (when still open) and checks that everything was written; with `sync`,
    // also that it reached the disk.
    bool Close(std::string& error, bool sync = true);
    // Renames the complete file over its target, or over another name in the same directory.
    bool Commit(std::string& error) { return CommitAs(target_, error); }
    bool CommitAs(const std::string& name, std::string& error);
    bool CommitToHost(const std::string& host, const std::string& shown, std::string& error);
    void Discard();

private:
    std::string target_, targetHost_, temp_;
    std::FILE* stream_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pictures.

enum class PictureType { Bmp, Jpeg, Tga, Tiff, Pcx, Gif };

// The type an output name's extension asks for (".bmp", ".jpg"/".jpeg", ".tga", ".tif"/".tiff",
// ".pcx", ".gif"), or nothing.
std::optional<PictureType> PictureTypeForName(const std::string& name);

// One picture file in memory. A picture with a palette is written as 8-bit with that palette
// (JPEG always in true colour); a true-colour picture as 24-bit, except GIF, which has no true
// colour and gets a fixed colour cube.
bool EncodePicture(PictureType type, const Picture& picture, std::string& bytes,
                   std::string& error);

// Writes a series of pictures, animations and videos take pictures one by one.
class PictureWriter {
public:
    virtual ~PictureWriter() = default;
    virtual bool Add(const Picture& picture, std::string& error) = 0;
    // Puts everything into place. False with `error`, and nothing left behind, on failure.
    virtual bool Finish(std::string& error) = 0;
    // The names written, after Finish.
    virtual std::vector<std::string> Written() const = 0;
    // Bytes written in all, after Finish.
    virtual uint64_t Bytes() const = 0;
};

// A numbered picture series: one picture keeps the output name as it stands; several are named
// "name0001.bmp", "name0002.bmp", ... (more digits beyond 9999), which the compressor takes back
// as the sequence "name????.bmp*1-n".
std::unique_ptr<PictureWriter> OpenPictureSeries(const std::string& output, PictureType type,
                                                 bool overwrite, std::string& error);
// The name of member `number` (1-based) of a series of `count` pictures under `output`.
std::string SeriesName(const std::string& output, int64_t number, int64_t count);

// An FLC animation (8-bit, palette chunks, a byte-run key frame and delta frames). Pictures
// without a palette get a fixed colour cube; give them a palette first for good colours.
std::unique_ptr<PictureWriter> OpenFlcWriter(const std::string& output, int width, int height,
                                             Rational rate, bool overwrite, std::string& error);

// An AVI video. With `palette` the pictures are stored as uncompressed 8-bit DIBs with their
// palette (every player reads them, and the indices survive exactly); without it as Motion JPEG.
std::unique_ptr<PictureWriter> OpenAviWriter(const std::string& output, int width, int height,
                                             Rational rate, bool palette, bool overwrite,
                                             std::string& error);

// ---------------------------------------------------------------------------------------------
// Sound.

// A PCM WAV file of 8 (unsigned) or 16 (signed) bits, mono or stereo, written as it comes.
class WavWriter {
public:
    static std::unique_ptr<WavWriter> Open(const std::string& output, int rate, int bits,
                                           int channels, bool overwrite, std::string& error);
    // Sound at the writer's rate and channel count.
    bool Write(const Sound& sound, std::string& error);
    bool Finish(std::string& error);
    int64_t Frames() const { return frames_; }
    uint64_t Bytes() const { return 44 + dataBytes_; }

private:
    WavWriter() = default;
    PendingFile file_;
    int rate_ = 0, bits_ = 16, channels_ = 1;
    int64_t frames_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<uint8_t> buffer_;
};

// The fixed palette for true-colour pictures that must be written with a palette: a 6 x 7 x 6
// colour cube and a few greys, and the nearest index of a colour in it.
const Palette& CubePalette();
void CubeIndices(const Picture& picture, std::vector<uint8_t>& indices);

} // namespace qv::media
