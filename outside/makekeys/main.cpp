// MakeKeys [input.pgm [output.key]]: SIFT key points of a grey image, written in the
// key-file layout. Without arguments it reads anim.pgm and writes anim.key in the
// current directory. Exit code 0 on success, 1 with a message on standard error.
#include <cstdio>
#include <string>
#include "gray_image.h"
#include "key_file_writer.h"
#include "sift_keys.h"

int main(int argc, char** argv) {
    using namespace tavrin::makekeys;
    if (argc > 3) {
        std::fprintf(stderr, "usage: MakeKeys [input.pgm [output.key]]\n");
        return 1;
    }
    const std::string input = argc > 1 ? argv[1] : "anim.pgm";
    const std::string output = argc > 2 ? argv[2] : "anim.key";
    GrayImage image;
    std::string error;
    if (!read_pgm(input, image, error)) {
        std::fprintf(stderr, "MakeKeys: %s\n", error.c_str());
        return 1;
    }
    if (!save_key_file(output, find_sift_keys(image), error)) {
        std::fprintf(stderr, "MakeKeys: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
