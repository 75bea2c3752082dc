/*
 * A child layer sized to its window, kept below its sibling controls and ignoring the mouse,
 * paints a stored list of chart shapes. draw_rank_chart replaces the list and schedules a repaint.
 * An event filter on the window resizes the layer whenever the window is resized.
 */
#include "rank_chart_widget.h"
#include <QEvent>
#include <QPainter>

namespace tavrin {

RankChartWidget::RankChartWidget(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("rank_chart"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    // Lowered so that the window's other controls paint over the chart.
    lower();
    show();
}

void RankChartWidget::draw_rank_chart(const RankChart& chart) {
    shapes_ = rank_chart_drawing(chart);
    // Lowered again in case another child has been put below it since construction.
    lower();
    update();
}

bool RankChartWidget::eventFilter(QObject* watched, QEvent* event) {
    // The filter passes the event on and never consumes it, so the window still handles its own
    // resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void RankChartWidget::paintEvent(QPaintEvent*) {
    if (shapes_.empty()) return;
    QPainter p(this);
    p.setFont(parentWidget() ? parentWidget()->font() : font());
    const QPen black(Qt::black, 1);
    for (const ChartShape& s : shapes_) {
        const QPoint a(s.a.x, s.a.y), b(s.b.x, s.b.y);
        switch (s.kind) {
        case ChartShape::Kind::FilledBox:
            // Both corners belong to the box.
            p.fillRect(QRect(a, b).normalized(), QColor(s.red, s.green, s.blue));
            break;
        case ChartShape::Kind::Line:
            p.setPen(black);
            p.drawLine(a, b);
            break;
        case ChartShape::Kind::Outline:
            // Four lines, so that the outline passes through both corners as the ticks do.
            p.setPen(QPen(QColor(s.red, s.green, s.blue), 1));
            p.drawLine(a.x(), a.y(), b.x(), a.y());
            p.drawLine(b.x(), a.y(), b.x(), b.y());
            p.drawLine(b.x(), b.y(), a.x(), b.y());
            p.drawLine(a.x(), b.y(), a.x(), a.y());
            break;
        case ChartShape::Kind::Text:
            p.setPen(QColor(s.red, s.green, s.blue));
            // A large box from the anchor point keeps the single line from being clipped at the
            // right or bottom.
            p.drawText(QRect(a, QSize(10000, 1000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s.text);
            break;
        }
    }
}

}  // namespace tavrin
