#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A PNG picture for a test, written with libpng from raw samples.
struct TPngFixture
{
    int Width = 1;
    int Height = 1;
    int ColourType = 0; // 0 grey, 2 true colour, 3 palette, 4 grey+alpha, 6 RGBA
    int BitDepth = 8;
    bool Interlaced = false;
    // Row-major, every channel of every pixel, each a sample at BitDepth
    // (a palette index for colour type 3).
    std::vector<std::uint16_t> Samples;
    std::vector<std::array<std::uint8_t, 3>> Palette;
    std::vector<std::uint8_t> PaletteAlpha; // the palette's transparency chunk
    // The transparency chunk of a grey (first value) or true-colour picture.
    std::optional<std::array<std::uint16_t, 3>> TransparentColour;
    int Gamma = 0;          // gamma chunk value (gamma x 100000); 0: no chunk
    bool TextChunk = false; // a tEXt chunk before the image data

    static int Channels(int colourType);
    // Fills Samples with fn(x, y, channel).
    template <class F> void Fill(F fn)
    {
        Samples.clear();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                for (int c = 0; c < Channels(ColourType); ++c)
                    Samples.push_back(std::uint16_t(fn(x, y, c)));
    }
    std::uint16_t Sample(int x, int y, int channel) const
    {
        return Samples[size_t((y * Width + x) * Channels(ColourType) + channel)];
    }
};

QByteArray WritePng(const TPngFixture &fixture);

// The file with one bit of the checksum of the first chunk of the given type
// flipped.
QByteArray BreakChecksum(QByteArray png, const char *chunkType);
