#pragma once
// The label style dialog that every label run begins with: the stock (two or three labels
// across), the colour of the label text and a vertical offset for everything on the sheet.
// The stock goes into App.LabelType (0 when the run is abandoned); the colour and the offset
// stay in the dialog's own controls, which keep them from one run to the next.

#include "platform/Controls.h"
#include "platform/Window.h"

#include <array>
#include <memory>

// A colour swatch: a click picks its colour for the label text.
class ColorSwatch : public Shape {
    Q_OBJECT
public:
    ColorSwatch(QWidget* parent, int index, int left, int top, const QColor& fill);
    int index() const { return index_; }
    std::function<bool(int index)> MouseDown;
    // A click on the swatch, as the organiser's.
    void click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Reached with Tab, taken with Space, as a button is.
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    int index_;
};

class TwoOrThreeWindow : public Window {
    Q_OBJECT
public:
    TwoOrThreeWindow();
    GroupBox GroupBox2;
    StaticText StaticText2;
    RadioButton Two;
    GroupBox GroupBox1;
    StaticText StaticText1;
    RadioButton Three;
    std::array<std::unique_ptr<ColorSwatch>, 6> Clr;
    StaticText ClickAColor;
    StaticText StaticText4;
    LittleArrows UpDownArrows1;
    StaticText VerticalValue;
    PushButton Abrt;
    PushButton Cont;

    void Abrt_Action();
    void Cont_Action();
    bool Clr_MouseDown(int index);
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void VerticalValue_Open();

    // What the label run reads: the colour of the prompt, the offset in points (-50..50).
    QColor labelColor() const;
    int offset() const;

    static constexpr int kOffsetLimit = 50;

private:
    void step(int by);
};

TwoOrThreeWindow& TwoOrThree();
