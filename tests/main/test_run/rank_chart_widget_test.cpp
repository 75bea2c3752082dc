#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include "support/qt_test_app.h"
#include "main/window/rank_chart_widget.h"

namespace tavrin {
namespace {

TEST(RankChartWidgetTest, DrawsBarsBelowTheControlsAndKeepsTheChart) {
    testing::qt_test_app();
    QWidget window;
    window.resize(900, 700);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    auto* button = new QPushButton("Start", &window);
    button->setGeometry(220, 520, 30, 20);
    RankChartWidget chart(&window);
    window.show();
    EXPECT_EQ(chart.geometry(), window.rect());
    EXPECT_TRUE(chart.testAttribute(Qt::WA_TransparentForMouseEvents));

    RankChart values;
    values.cumulative = {25, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    chart.draw_rank_chart(values);
    QImage img = window.grab().toImage();
    const QColor bar(128, 255, 255);
    EXPECT_EQ(img.pixelColor(205, 590), bar);    // bar 1 from y 500
    EXPECT_EQ(img.pixelColor(205, 490), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(265, 410), bar);    // bar 2 from y 400
    EXPECT_EQ(img.pixelColor(500, 200), QColor(Qt::black));  // top of the frame
    EXPECT_EQ(img.pixelColor(800, 400), QColor(Qt::black));  // right of the frame
    EXPECT_EQ(img.pixelColor(500, 600), QColor(Qt::black));  // the axis
    EXPECT_EQ(img.pixelColor(500, 199), QColor(Qt::white));
    EXPECT_NE(img.pixelColor(235, 530), bar);    // the button lies over the bar

    // A repaint draws the same chart again; a resize keeps it covering the window.
    window.resize(1000, 800);
    EXPECT_EQ(chart.geometry(), window.rect());
    img = window.grab().toImage();
    EXPECT_EQ(img.pixelColor(205, 590), bar);
    EXPECT_FALSE(chart.shapes().empty());
}

}  // namespace
}  // namespace tavrin
