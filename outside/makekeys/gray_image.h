#pragma once
// A grey image as read from a binary PGM file, pixel values kept in 0..maxval.
#include <string>
#include <vector>

namespace tavrin::makekeys {

struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;  // row-major, width * height
};

// Reads a binary ("P5") PGM image with 8-bit samples. False with a message in `error`
// when the file is missing or not of that kind.
bool read_pgm(const std::string& path, GrayImage& out, std::string& error);
bool parse_pgm(const std::string& bytes, GrayImage& out, std::string& error);

}  // namespace tavrin::makekeys
