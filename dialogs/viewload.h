#pragma once
// Reading a picture for the graphics viewer: the readers are asked in a fixed order, each judging
// the file by its content alone (the name plays no part), and the picture is adapted to what the
// display can show.
#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// In the order the viewer asks them.
enum class PictureFormat { Bmp, Gif, Tiff, Jpeg, Tga, Pcx };
inline constexpr PictureFormat kPictureFormats[] = {
    PictureFormat::Bmp,  PictureFormat::Gif, PictureFormat::Tiff,
    PictureFormat::Jpeg, PictureFormat::Tga, PictureFormat::Pcx,
};

struct PictureInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as the file stores its pixels
};

// The depth a picture is kept in: 4 bits become 8, 9 to 23 bits become 24, others stay.
int NormaliseDepth(int bitsPerPixel);

// One reader's look at the file: its size and bits per pixel when the file is of its format.
std::optional<PictureInfo> ReadPictureInfo(PictureFormat format, const QByteArray& bytes);
// An empty picture to decode into: up to 8 bits a palette picture, above that true colour. Null
// when the size is beyond what a picture may take.
QImage AllocatePicture(int width, int height, int depth);
// Decodes the file into `image` (as allocated); false leaves it unusable.
bool DecodePicture(PictureFormat format, const QByteArray& bytes, QImage& image);

struct LoadedPicture {
    QImage image;
    int depth = 0; // 8: a palette picture
    PictureFormat format = PictureFormat::Bmp;
    std::vector<PictureFormat> asked; // the readers asked, in order
};
// Every reader in turn until one reads the file; then a deep picture is reduced to 236 colours
// when the display shows 256 colours or fewer.
std::optional<LoadedPicture> LoadPicture(const QByteArray& bytes);
// The same for a file (a program path). Only the start of the file is read until a reader
// recognises it, so offering a video of gigabytes costs next to nothing.
std::optional<LoadedPicture> LoadPictureFile(const std::string& fileName);

// The display's colours as a power of two (bits per pixel x planes, at most 24). The screen's,
// unless a test has set a value (0 goes back to the screen's).
int DisplayColourBits();
void SetDisplayColourBits(int bits);

// A palette picture of at most 236 colours for a deep one; false when it cannot be made.
bool ReduceTo236(const QImage& deep, QImage& reduced);
// A true-colour copy of a palette picture; false when it cannot be made.
bool ConvertPaletteToRgb(const QImage& palette, QImage& rgb);

} // namespace qv
