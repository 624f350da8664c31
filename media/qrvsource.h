#pragma once
// ".qrv" files as sources of the media input, read through the container and the codec's decoder.
#include "media/input.h"

namespace qv::media {

// The reader the input uses for ".qrv" files unless SetQrvReader put another in its place.
QrvReader CodecQrvReader();

} // namespace qv::media
