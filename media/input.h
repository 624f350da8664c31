#pragma once
// Opening one input argument the way the tools get it: a plain picture, video or sound file that
// FFmpeg decodes, a numbered sequence ("pic????.bmp*3-9"), or a list file (".lst", each entry a
// name with an optional " /s" first and " /e" last frame). Pictures and sound come out one at a
// time, so that a long video is never held in memory.
//
// Failures are report lines: "Error, " + what failed, naming the file and the reason.
#include "media/frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::media {

// An exact frame rate: frames per second as num / den (den > 0).
struct Rational {
    int64_t num = 0;
    int64_t den = 1;
    double Value() const { return den != 0 ? double(num) / double(den) : 0.0; }
    bool Valid() const { return num > 0 && den > 0; }
    friend bool operator==(const Rational&, const Rational&) = default;
};

// The rate a new file plays at when no input knows one (pictures, sequences of pictures).
inline constexpr Rational kDefaultFrameRate{10, 1};

// ---------------------------------------------------------------------------------------------
// Input arguments taken apart.

// One file an input argument stands for, with the frames of it to use (1-based, 0 = open end).
struct InputPart {
    std::string name; // program path, as it can be opened
    long firstFrame = 0;
    long lastFrame = 0;
};

struct SequencePattern {
    std::string head; // everything before the run of "?"
    size_t width = 0; // the number of "?"
    std::string tail; // everything after the run, without the "*first-last"
    long first = 0;
    long last = 0;
};

// "pic????.bmp*3-9" taken apart; nothing when the argument is no sequence.
std::optional<SequencePattern> ParseSequence(const std::string& arg);
// The name of one member: the number padded with zeros to the run's width.
std::string SequenceName(const SequencePattern& pattern, long number);

// One input argument as the files it stands for, in order: a sequence gives its members (each
// must exist), a list file its entries (nested lists allowed a few levels deep; names without a
// directory are taken beside the list). False with a report line in `error`.
bool ExpandInput(const std::string& arg, std::vector<InputPart>& parts, std::string& error);

// ---------------------------------------------------------------------------------------------
// Sources of pictures and sound. The FFmpeg input implements them; a reader of ".qrv" files
// plugs in through SetQrvReader.

class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Nothing when the file does not know (a still picture).
    virtual std::optional<Rational> FrameRate() const = 0;
    // Nothing when the count is not known before the end.
    virtual std::optional<int64_t> FrameCount() const = 0;
    // True when the pictures come with 8-bit indices and a palette.
    virtual bool PaletteSource() const { return false; }
    // The next picture; false at the end (with `error` empty) or on failure (with `error` set).
    virtual bool Next(Picture& picture, std::string& error) = 0;
};

struct SoundFormat {
    int rate = 0;
    int channels = 0;
    int bits = 16; // of the stored samples: 8 or 16 for PCM, 16 for anything decoded wider
};

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual SoundFormat Format() const = 0; // of the sound that Next gives
    // Nothing when the length is not known before the end.
    virtual std::optional<int64_t> Frames() const = 0;
    // The next piece of sound (some thousands of frames); false at the end (with `error` empty)
    // or on failure (with `error` set).
    virtual bool Next(Sound& piece, std::string& error) = 0;
};

// How a ".qrv" file is read: through the codec's decoder (media/qrvsource.h) unless another
// reader is set; a reader without a function fails its inputs with a clear error.
struct QrvReader {
    std::function<std::unique_ptr<PictureSource>(const std::string& name, std::string& error)>
        pictures;
    // The number of sound tracks of the file (0 when it has none), or nothing with `error`.
    std::function<std::optional<int>(const std::string& name, std::string& error)> soundTracks;
    // Track `track` (0-based) at the file's own format.
    std::function<std::unique_ptr<SoundSource>(const std::string& name, int track,
                                               std::string& error)>
        sound;
};
void SetQrvReader(QrvReader reader);

// ---------------------------------------------------------------------------------------------
// Pictures of one input argument.

// A rectangle to keep of every picture. A width or height of 0 runs to the picture's edge.
struct Crop {
    int x = 0, y = 0, width = 0, height = 0;
    bool Active() const { return x > 0 || y > 0 || width > 0 || height > 0; }
};

struct PictureOptions {
    long firstFrame = 0; // of the whole input, 1-based; 0 = from the first
    long lastFrame = 0;  // 0 = to the last
    Crop crop;
};

// All pictures of an input argument, its parts one after another, each cut to its own frame
// range and the whole to the options' range, then cropped. Parts of another size than the first
// are scaled to its size. Palette sources (GIF, PCX, 8-bit BMP, FLC, ...) fill `indices` and
// `palette` of the pictures exactly; scaling drops them.
class PictureInput {
public:
    static std::unique_ptr<PictureInput> Open(const std::string& arg, const PictureOptions& options,
                                              std::string& error);
    ~PictureInput();

    int Width() const;  // after the crop
    int Height() const; // after the crop
    int SourceWidth() const;
    int SourceHeight() const;
    // The first part's rate when it knows one, else kDefaultFrameRate.
    Rational FrameRate() const;
    bool FrameRateKnown() const;
    // The frames the input will give after the ranges, when every part knows its count.
    std::optional<int64_t> FrameCount() const;
    // Number of pictures given so far.
    int64_t Delivered() const;
    // True when the first part decodes to 8-bit palette pictures.
    bool PaletteSource() const;

    // The next picture; false at the end (with `error` empty) or on failure (with `error` set).
    bool Next(Picture& picture, std::string& error);

    struct State;

private:
    explicit PictureInput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------------------------------------
// Sound of one input argument.

// Bytes that are read as sound as they stand, for files without a header.
struct RawLayout {
    int rate = 11025;
    int bits = 8; // 8 (unsigned) or 16 (signed little-endian)
    int channels = 1;
    uint64_t skipBytes = 0;
};

struct SoundOptions {
    int track = 0;                // 0-based, among the file's sound tracks
    int rate = 0;                 // 0 = the input's own; otherwise resampled
    int channels = 0;             // 0 = the input's own; 1 or 2
    int64_t startMs = 0;          // of the whole input
    int64_t endMs = 0;            // 0 = to the end
    std::optional<RawLayout> raw; // read every part as raw bytes of this layout
};

// The sound tracks of one file (not a sequence or a list); nothing with `error` when the file
// cannot be opened.
std::optional<int> CountSoundTracks(const std::string& name, std::string& error);

// The sound of an input argument, its parts one after another, converted to one rate and channel
// count (the first part's unless the options say otherwise) and cut to the options' times.
class SoundInput {
public:
    static std::unique_ptr<SoundInput> Open(const std::string& arg, const SoundOptions& options,
                                            std::string& error);
    ~SoundInput();

    // The first part's own format, before any conversion (what "copy the input" copies).
    SoundFormat SourceFormat() const;
    int Rate() const;     // of the sound Next gives
    int Channels() const; // of the sound Next gives
    // Frames Next will give in all, when every part knows its length.
    std::optional<int64_t> Frames() const;
    // The next piece; false at the end (with `error` empty) or on failure (with `error` set).
    bool Next(Sound& piece, std::string& error);

    struct State;

private:
    explicit SoundInput(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace qv::media
