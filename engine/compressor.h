#pragma once
// The compressor tab's small rules that need no window: how its amount fields and output types
// become values of the QuarvC command line.
#include <string>

namespace qv {

// The trimmed text cut before its first character that is not a digit; may be empty.
std::string LeadingDigits(const std::string& text);
// True as soon as one character is neither a blank nor a control character.
bool HasNonBlank(const std::string& text);
// The value of the N or K switch for a compression type (0 a data rate, 1 a % of the average
// frame, 2 a % of its size, 3 a total error %, 4 lossless) and its amount field's text: "240000",
// "-80", "-480", "30", "0"; empty when the field holds no number (lossless needs none).
std::string CompressionValue(int index, const std::string& fieldText);
// The output file extension of an output type 0 to 8 ("qrv", "flc", "avi", "bmp", "jpg", "tga",
// "tif", "pcx", "gif"); empty for any other number.
std::string OutputTypeExtension(int type);

} // namespace qv
