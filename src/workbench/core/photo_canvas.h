#pragma once
// The marking box's picture: a persistent image (the crop and the paint strokes) and a
// temporary drawing over it (band lines, sample marks, the model outline), which a
// refresh erases. Drawing goes to the temporary drawing unless persistent drawing is on
// ("Paint" ticked). shown() is the colour the box shows: the drawing where it has one.
#include <QImage>

namespace tavrin::workbench {

class PhotoCanvas {
public:
    void reset(const QImage& persistent);
    bool empty() const { return persistent_.isNull(); }
    int width() const { return persistent_.width(); }
    int height() const { return persistent_.height(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    QRgb shown(int x, int y) const;
    const QImage& persistent() const { return persistent_; }
    void set_persistent(const QImage& img);  // undo: the drawing is kept
    QImage composed() const;

    void clear_drawing();
    void set_persistent_drawing(bool on) { persistent_drawing_ = on; }
    bool persistent_drawing() const { return persistent_drawing_; }

    // One pixel in the current target; `merge` ORs the colour with the one shown.
    void plot(int x, int y, QRgb c, bool merge = false);
    void line(int x0, int y0, int x1, int y1, QRgb c, int width = 1);
    void fill_circle(int cx, int cy, int radius, QRgb c);
    // Copies the rectangle from `source` (same size as the picture) to the same place.
    void copy_rect(const QImage& source, int left, int top, int side);
    // Always into the persistent image (the fill and the mask lines paint the photo).
    void plot_persistent(int x, int y, QRgb c);

private:
    QImage persistent_;
    QImage drawing_;  // ARGB; alpha 0 where nothing is drawn
    bool persistent_drawing_ = false;
};

}  // namespace tavrin::workbench
