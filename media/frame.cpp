#include "media/frame.h"

namespace qv::media {

bool Picture::Valid() const {
    if (width <= 0 || height <= 0) return false;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    return rgb.size() == pixels * 3 && (!hasPalette || indices.size() == pixels);
}

} // namespace qv::media
