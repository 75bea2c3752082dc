#pragma once
// What the pattern window draws in a picture box: a layer over the box's inside that
// paints the persistent image from pixel (1, 1) and the circles drawn over it. It lets
// every mouse event through to the box.
#include <QImage>
#include <QWidget>
#include <vector>
#include "pattern/window_logic/picture.h"

namespace tavrin {

class PictureLayer : public QWidget {
    Q_OBJECT
public:
    // Covers the inside of `box` (its contents rectangle when it is a frame) and
    // follows its size.
    explicit PictureLayer(QWidget* box);

    void set_picture(const Picture& picture);
    void refresh();
    void draw_circle(const Circle& circle);

    const QImage& image() const { return image_; }
    const std::vector<Circle>& circles() const { return circles_; }
    // Where picture coordinate 0 lies in the box.
    QPoint origin() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit_to_box();

    QWidget* box_;
    QImage image_;
    std::vector<Circle> circles_;
};

QImage to_qimage(const Picture& picture);

}  // namespace tavrin
