#pragma once
// ".qrv" files as inputs of the media core: their pictures and their sound track, decoded, so that
// a compressed file can be compressed again, converted to pictures or have its sound taken out.
#include "media/input.h"

namespace qv::media::codec {

// Installs the ".qrv" reader into the input module (SetQrvReader). Every tool that reads inputs
// calls it once at start.
void InstallQrvReader();

} // namespace qv::media::codec
