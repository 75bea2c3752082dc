#pragma once
// The fingerprint writer's entry point. Every argument is passed by reference (as a
// pointer to the first element); the result -1 means the fingerprint file has been
// written, any other value is one of FingerprintResult (fingerprint_format.h). With
// kWriteFailed (4) errno holds the system's reason.
//   params   8 Longs: 64, 64, 17, 17, 16, 16, 2, 2 (meaning in FORMAT.md)
//   tuning   6 Doubles (all 0 gives the defaults)
//   cell     80-byte zero-padded name, stored in the file
//   path     80-byte zero-padded file name to write
//   image    65,536 bytes, 256 a row; block (a, b) at byte (a-1)*256 + (b-1)
#include "shared/numeric_types.h"

extern "C" tavrin::Long save_fprint(const tavrin::Long* params, const double* tuning, const tavrin::Byte* cell,
                                    const tavrin::Byte* path, const tavrin::Byte* image);
