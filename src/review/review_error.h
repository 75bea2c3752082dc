#pragma once
// A fault inside a review procedure; its text is the description shown in the
// procedure's error message.
#include <QString>
#include <stdexcept>

namespace tavrin {

class ReviewError : public std::runtime_error {
public:
    explicit ReviewError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

}  // namespace tavrin
