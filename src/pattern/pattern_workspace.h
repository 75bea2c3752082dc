#pragma once
// What the pattern numerics keep for the life of the program: the transform plans, the
// wavelet filter bank of the current aspect and the spectrum of the current extract.
// Owned by whoever runs the extraction (the main window), passed by reference.
#include "pattern/fourier_transform.h"
#include "pattern/spectrum.h"
#include "pattern/wavelet_bank.h"

namespace tavrin {

struct Settings;

struct PatternWorkspace {
    FourierTransform fft;
    WaveletBank bank;
    RealSpectrum extract_spectrum;
};

// Aspect pattern kinds as the settings name them.
bool pattern_is_none(const Settings& s);   // exactly "none"
bool pattern_has_dots(const Settings& s);  // contains "dots"
bool pattern_is_black(const Settings& s);  // contains "black"

// Rebuilds the bank from the aspect settings: dot filters when the pattern contains
// "dots", else stripe filters; nothing for the pattern "none". Throws FilterBankError
// (bank unchanged) for settings that give no usable bank.
void rebuild_filter_bank(PatternWorkspace& ws, const Settings& s);

}  // namespace tavrin
