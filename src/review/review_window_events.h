#pragma once
// Forwards the operator's actions on the main window's review controls to the review
// logic: button clicks, scroll bar changes made by the operator, mouse presses on the
// pictures and clicks on their captions.
#include <QObject>
#include "review/review_controller.h"
#include "review/widget_review_view.h"

namespace tavrin {

class ReviewWindowEvents : public QObject {
public:
    ReviewWindowEvents(WidgetReviewView& view, ReviewController& controller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReviewController& controller_;
};

}  // namespace tavrin
