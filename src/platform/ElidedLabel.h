#pragma once
// A one-line label that, where it is too narrow for its text, shows the text
// cut at its end with an ellipsis rather than cut through a letter; its
// tooltip then gives the whole text.

#include <QLabel>

namespace tw::platform {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Whether the label shows its text shortened.
    bool elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace tw::platform
