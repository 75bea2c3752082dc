#pragma once
// Where the comparison drivers show what they are doing: the progress caption and the
// progress bar of the main window. The main window implements it; each call repaints
// at once. Message boxes, beeps and event pumping go through the UiPort instead.
#include <QString>

namespace tavrin {

class CompareProgress {
public:
    virtual ~CompareProgress() = default;
    // The caption of `lblProgress`.
    virtual void set_caption(const QString& text) = 0;
    // The fill of the progress bar, `fraction` from 0 to 1.
    virtual void set_progress(double fraction) = 0;
};

// For runs nobody watches (benchmarks, tools).
class SilentCompareProgress : public CompareProgress {
public:
    void set_caption(const QString&) override {}
    void set_progress(double) override {}
};

}  // namespace tavrin
