#pragma once
// A picture box of the main window: a framed area that keeps a persistent image and
// paints it from its top-left corner over its background colour.
#include <QColor>
#include <QFrame>
#include <QImage>

namespace tavrin {

class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void set_image(const QImage& image);
    const QImage& image() const { return image_; }
    void set_background(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QColor background_;
};

}  // namespace tavrin
