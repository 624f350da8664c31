// The FLC animation writer: the chunks of media/flc.h put together, one frame at a time, into a
// file written beside its target.
#include "media/flc.h"
#include "media/writers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv::media {

namespace {

class FlcWriter final : public PictureWriter {
public:
    bool Open(const std::string& output, int width, int height, Rational rate, std::string& error) {
        output_ = output;
        width_ = width;
        height_ = height;
        // The header keeps milliseconds a frame; at least 1, since 0 means "as fast as can be".
        speed_ = uint32_t(
            std::clamp<int64_t>((1000 * rate.den + rate.num / 2) / rate.num, 1, 0x7FFFFFFF));
        if (!file_.Create(output, error)) return false;
        std::string header(128, '\0');
        return Write(header, error);
    }

    bool Add(const Picture& picture, std::string& error) override {
        if (!picture.Valid() || picture.width != width_ || picture.height != height_) {
            error = "Error, a picture to write to " + output_ + " has the wrong size.";
            return false;
        }
        if (frames_ >= 0xFFFF) {
            error = "Error, cannot write " + output_ +
                    ": an FLC animation holds at most 65,535 frames.";
            return false;
        }
        const Palette* palette = &picture.palette;
        const uint8_t* indices = picture.indices.data();
        if (!picture.hasPalette) {
            CubeIndices(picture, cube_);
            indices = cube_.data();
            palette = &CubePalette();
        }
        const size_t pixels = size_t(width_) * size_t(height_);
        if (frames_ == 0) {
            first_.assign(indices, indices + pixels);
            firstPalette_ = *palette;
        }
        std::string frame;
        Frame(indices, *palette, frame);
        if (frames_ == 0) frame1_ = offset_;
        if (frames_ == 1) frame2_ = offset_;
        if (!Write(frame, error)) return false;
        previous_.assign(indices, indices + pixels);
        previousPalette_ = *palette;
        ++frames_;
        return true;
    }

    bool Finish(std::string& error) override {
        if (frames_ == 0) {
            error = "Error, no pictures were written to " + output_ + ".";
            return false;
        }
        // The ring frame: from the last picture back to the first.
        std::string ring;
        Frame(first_.data(), firstPalette_, ring);
        if (frames_ == 1) frame2_ = offset_;
        if (!Write(ring, error)) return false;
        std::string header =
            flc::Header(width_, height_, frames_, speed_, uint32_t(offset_), frame1_, frame2_);
        if (std::fseek(file_.Stream(), 0, SEEK_SET) != 0 ||
            std::fwrite(header.data(), 1, header.size(), file_.Stream()) != header.size()) {
            error = "Error, cannot write " + output_ + ": " + std::strerror(errno) + ".";
            return false;
        }
        return file_.Commit(error);
    }

    std::vector<std::string> Written() const override { return {output_}; }
    uint64_t Bytes() const override { return offset_; }

private:
    void Frame(const uint8_t* indices, const Palette& palette, std::string& frame) const {
        frame.assign(16, '\0');
        int chunks = 0;
        const size_t before = frame.size();
        flc::ColourChunk(palette, frames_ == 0 ? nullptr : &previousPalette_, frame);
        if (frame.size() != before) ++chunks;
        if (frames_ == 0) {
            flc::ByteRunChunk(indices, width_, height_, frame);
            ++chunks;
        } else {
            // A delta that would be larger than the whole picture is replaced by the picture.
            // Word deltas need an even width; odd widths take the byte-oriented delta.
            std::string delta;
            const int changed =
                width_ % 2 == 0
                    ? int(flc::DeltaChunk(previous_.data(), indices, width_, height_, delta))
                    : flc::LcChunk(previous_.data(), indices, width_, height_, delta);
            if (changed != 0) {
                std::string full;
                flc::ByteRunChunk(indices, width_, height_, full);
                frame += changed > 0 && delta.size() <= full.size() ? delta : full;
                ++chunks;
            }
        }
        std::string head;
        flc::Put32(head, uint32_t(frame.size()));
        flc::Put16(head, flc::kFrameChunk);
        flc::Put16(head, uint32_t(chunks));
        frame.replace(0, head.size(), head);
    }

    bool Write(const std::string& bytes, std::string& error) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_.Stream()) != bytes.size()) {
            error = "Error, cannot write " + output_ + ": " + std::strerror(errno) + ".";
            return false;
        }
        offset_ += bytes.size();
        if (offset_ > 0xFFFFFFFFull) {
            error = "Error, cannot write " + output_ + ": the animation is too large for FLC.";
            return false;
        }
        return true;
    }

    std::string output_;
    PendingFile file_;
    int width_ = 0, height_ = 0;
    uint32_t speed_ = 100;
    int frames_ = 0;
    uint64_t offset_ = 0;
    uint32_t frame1_ = 0, frame2_ = 0;
    std::vector<uint8_t> first_, previous_, cube_;
    Palette firstPalette_{}, previousPalette_{};
};

} // namespace

std::unique_ptr<PictureWriter> OpenFlcWriter(const std::string& output, int width, int height,
                                             Rational rate, bool overwrite, std::string& error) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        error = "Error, cannot write " + output +
                ": an FLC animation is at most 65,535 pixels "
                "wide and high.";
        return nullptr;
    }
    if (!CheckTarget(output, overwrite, error)) return nullptr;
    if (!rate.Valid()) rate = kDefaultFrameRate;
    auto writer = std::make_unique<FlcWriter>();
    if (!writer->Open(output, width, height, rate, error)) return nullptr;
    return writer;
}

} // namespace qv::media
