#pragma once
// The sound of the tools' own ".qrv" files (the bytes QuarvMix attached: a WAV file, or raw 8-bit
// mono sound at 11,025 hz) for the media input, until the codec's reader takes its place.
namespace qv::tools {

// Makes ".qrv" inputs give their attached sound; their pictures stay unreadable.
void RegisterQrvSound();

} // namespace qv::tools
