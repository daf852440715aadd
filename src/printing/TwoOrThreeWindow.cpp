/*
 * Puts the label choices on screen and keeps them in the controls themselves. A swatch passes its
 * index through its MouseDown callback to Clr_MouseDown, which colours the prompt ClickAColor, and
 * labelColor later reads the colour back from that prompt. The arrows work through step, which
 * rewrites the VerticalValue text that offset parses. Continue and Abort both set App().LabelType
 * and then hide the window, so the settings are still there to be read afterwards.
 */
#include "printing/TwoOrThreeWindow.h"

#include "app/App.h"
#include "platform/Dialogs.h"
#include "platform/core/Text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The index is the swatch's slot in Clr and the number its callback reports; it is independent of
// the order of the table.
struct SwatchPlace {
    int index;
    QColor colour;
    int left, top;
};

// Two rows of three, 41 pixels apart, so swatches 29 pixels wide leave gaps of 12. Each index from
// 0 to 5 must appear exactly once: a missing one would leave a null pointer in Clr.
const SwatchPlace kSwatches[] = {
    {5, QColor(255, 0, 0), 286, 30},     {2, QColor(0, 200, 0), 327, 30},   {4, QColor(0, 0, 255), 368, 30},
    {1, QColor(127, 0, 127), 286, 71},   {3, QColor(153, 102, 51), 327, 71}, {0, QColor(0, 0, 0), 368, 71},
};

} // namespace

ColorSwatch::ColorSwatch(QWidget* parent, int index, int left, int top, const QColor& fill)
    : Shape(parent, QStringLiteral("Clr"), left, top, 29, 29, Shape::Form::Rectangle, fill), index_(index)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ColorSwatch::keyPressEvent(QKeyEvent* e)
{
    // Only a plain Space counts as a click; Space with a modifier, like other keys, goes on to the
    // base class.
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        click();
        e->accept();
        return;
    }
    Shape::keyPressEvent(e);
}

void ColorSwatch::paintEvent(QPaintEvent* e)
{
    Shape::paintEvent(e);
    if (!hasFocus()) return;
    // The swatch with the focus wears a frame of its own, outside its colour.
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DotLine);
    p.setPen(pen);
    // In a rect 29 pixels wide the outline runs from 1 to 27, which keeps the pen of width 2
    // inside the widget instead of clipped at its edge.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void ColorSwatch::click()
{
    if (MouseDown) MouseDown(index_);
}

void ColorSwatch::mousePressEvent(QMouseEvent* e)
{
    click();
    e->accept();
}

TwoOrThreeWindow::TwoOrThreeWindow()
    : Window(QStringLiteral("TwoOrThree"), QStringLiteral("Select Label Column Style and Text Color"), 531, 231,
             Window::Kind::Dialog),
      GroupBox2(this, QStringLiteral("GroupBox2"), 19, 14, 192, 84, QStringLiteral("Two Column")),
      StaticText2(this, QStringLiteral("StaticText2"), 27, 40, 174, 51,
                  QStringLiteral("1. Two Columns\n2. Ten labels per column.\n3. 1\" x 4\""), true),
      Two(this, QStringLiteral("Two"), 223, 55, 18, 20, QString()),
      GroupBox1(this, QStringLiteral("GroupBox1"), 19, 110, 192, 84, QStringLiteral("Three Column")),
      StaticText1(this, QStringLiteral("StaticText1"), 27, 136, 174, 51,
                  QStringLiteral("1. Three Columns\n2. Ten labels per column.\n3. 1\" x 2-5/8\""), true),
      Three(this, QStringLiteral("Three"), 224, 151, 18, 20, QString()),
      ClickAColor(this, QStringLiteral("ClickAColor"), 286, 121, 111, 58,
                  QStringLiteral("Click a color to select label text color."), true),
      StaticText4(this, QStringLiteral("StaticText4"), 442, 14, 67, 55, QStringLiteral("Top\nMargin\nOffset"), true),
      UpDownArrows1(this, QStringLiteral("UpDownArrows1"), 469, 71, 13, 23),
      VerticalValue(this, QStringLiteral("VerticalValue"), 456, 106, 38, 20),
      Abrt(this, QStringLiteral("Abrt"), 337, 191, 80, 20, QStringLiteral("Abort")),
      Cont(this, QStringLiteral("Cont"), 429, 191, 80, 20, QStringLiteral("Continue"))
{
    // Frames first, so that the texts and the buttons they frame stay in front.
    GroupBox2.lower();
    GroupBox1.lower();
    StaticText2.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ClickAColor.setAlignment(Qt::AlignCenter);
    ClickAColor.setTextColor(QColor(0, 0, 0));
    StaticText4.setAlignment(Qt::AlignCenter);
    VerticalValue.setAlignment(Qt::AlignCenter);
    for (const SwatchPlace& s : kSwatches) {
        // Clr owns the swatch although it also has a Qt parent. The member goes before the base
        // class deletes its children, and a destroyed child leaves its parent's list, so nothing
        // is deleted twice.
        auto swatch = std::make_unique<ColorSwatch>(this, s.index, s.left, s.top, s.colour);
        swatch->MouseDown = [this](int index) { return Clr_MouseDown(index); };
        Clr[size_t(s.index)] = std::move(swatch);
    }
    Abrt.Action = [this] { Abrt_Action(); };
    Cont.Action = [this] { Cont_Action(); };
    UpDownArrows1.Up = [this] { UpDownArrows1_Up(); };
    UpDownArrows1.Down = [this] { UpDownArrows1_Down(); };
    VerticalValue_Open();
}

void TwoOrThreeWindow::VerticalValue_Open()
{
    // Only an empty text is filled in, so a value already chosen survives another call.
    if (VerticalValue.text().isEmpty()) VerticalValue.setText(QStringLiteral("0"));
}

bool TwoOrThreeWindow::Clr_MouseDown(int index)
{
    ClickAColor.setTextColor(Clr[size_t(index)]->fillColor());
    return false;
}

void TwoOrThreeWindow::step(int by)
{
    // With "50" showing, a step of 1 gives 51, which beeps and is written back as 50.
    int v = IntVal(VerticalValue.text()) + by;
    if (v < -kOffsetLimit || v > kOffsetLimit) {
        Beep();
        v = std::clamp(v, -kOffsetLimit, kOffsetLimit);
    }
    VerticalValue.setText(QString::number(v));
    VerticalValue.repaint();
}

// The up arrow moves the printing up the sheet: a smaller offset.
void TwoOrThreeWindow::UpDownArrows1_Up()
{
    step(-1);
}

void TwoOrThreeWindow::UpDownArrows1_Down()
{
    step(1);
}

void TwoOrThreeWindow::Cont_Action()
{
    // With neither stock chosen the dialog stays open and LabelType is left untouched.
    if (!Two.value() && !Three.value()) {
        MsgBox(QStringLiteral("Please select a label type."));
        return;
    }
    App().LabelType = Two.value() ? 2 : 3;
    hide();
}

void TwoOrThreeWindow::Abrt_Action()
{
    App().LabelType = 0;
    hide();
}

QColor TwoOrThreeWindow::labelColor() const
{
    // This depends on setTextColor keeping its colour in the WindowText role. Until a swatch is
    // clicked the answer is the black set in the constructor.
    return ClickAColor.palette().color(QPalette::WindowText);
}

int TwoOrThreeWindow::offset() const
{
    // Clamped again because VerticalValue is public and a text set from outside does not pass
    // through step: "80" is read as 50.
    return std::clamp(IntVal(VerticalValue.text()), -kOffsetLimit, kOffsetLimit);
}

TwoOrThreeWindow& TwoOrThree() { return windowInstance<TwoOrThreeWindow>(); }
