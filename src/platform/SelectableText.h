#pragma once
// A text shown whole and as it is, to be read, selected and copied (a path
// in a message): plain text, wrapped at blanks and, inside a word wider than
// the control (a long path), anywhere. Nothing is added to the text to lay it
// out, so what is copied from it, or read out by a screen reader, is the text
// itself. It has no frame and no scroll bars: heightForWidth tells how high it
// must be to show every line at a width. Assistive technology sees it as a
// label named with its text (platform/Accessible.h).

#include <QTextEdit>

namespace tw::platform {

class SelectableText : public QTextEdit {
    Q_OBJECT
public:
    explicit SelectableText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    // The widest the control wants to be (pixels); its size hint is the
    // width of its longest line up to this.
    void setPreferredMaximumWidth(int width);

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The selected text, plain; a line taken whole (a triple click) without
    // its line end, so that a path copied from it pastes as the path.
    QMimeData* createMimeDataFromSelection() const override;

private:
    int m_maximumWidth = 560;
};

} // namespace tw::platform
