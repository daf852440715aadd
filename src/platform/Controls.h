#pragma once
// Thin controls over Qt widgets, with the properties and events that the windows use.
// Every control is made with its window, its name and its place (left, top, width, height).
// Events are std::function members named after the event; code that sets a value fires the
// same events as the user would where the original controls did (pop-up menu Change).

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class ListBox;

// Places a widget and names it; shared by every control.
void PlaceControl(QWidget* w, const QString& name, int left, int top, int width, int height);

class StaticText : public QLabel {
    Q_OBJECT
public:
    StaticText(QWidget* parent, const QString& name, int left, int top, int width, int height,
               const QString& text = {}, bool multiline = false);
    // The text the program set (never the standing line).
    QString text() const { return text_; }
    void setText(const QString& t);
    // A line shown whenever the control has no text of its own: a state that outlasts what is
    // written over it and emptied (the text takes the place while it is there, unless the line
    // is to stand over it for the short while it lasts).
    enum class Standing { BehindText, OverText };
    void setStandingText(const QString& t, Standing place = Standing::BehindText);
    QString standingText() const { return standing_; }
    // What the control shows now.
    QString shownText() const { return QLabel::text(); }
    void setTextColor(const QColor& c);
    void setBold(bool b);
    void setTextSize(int points);
    // A one-line text too long for the control keeps its start and ends in "…" (the whole of it
    // as the control's tip); otherwise the label shows what fits of it, centred or not.
    void setCutAtEnd(bool on);
    // The same, with a part of the text to cut first: `length` characters from `from` give up
    // their end (an "…" in its place) so that what follows them stays in sight.
    void setText(const QString& t, qsizetype from, qsizetype length);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLine();
    QString text_;
    QString standing_;
    Standing place_ = Standing::BehindText;
    bool cutAtEnd_ = false;
    qsizetype cutFrom_ = 0;
    qsizetype cutLength_ = 0;
};

class PushButton : public QPushButton {
    Q_OBJECT
public:
    PushButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
               const QString& caption);
    // The caption as the program set it, without the letter its window may show underlined.
    QString caption() const;
    void setCaption(const QString& c);
    // Pushes the button as a click would.
    void push() { click(); }
    // The button Escape pushes in its window (see DialogKeys.h); Return pushes the default one
    // (setDefault).
    void setCancel(bool on) { cancel_ = on; }
    bool isCancel() const { return cancel_; }
    std::function<void()> Action;

private:
    bool cancel_ = false;
};
using BevelButton = PushButton;

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
             const QString& caption = {}, bool checked = false);
    bool value() const { return isChecked(); }
    // Setting the value from code does not fire Action (only a click does).
    void setValue(bool v);
    std::function<void()> Action;
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    RadioButton(QWidget* parent, const QString& name, int left, int top, int width, int height,
                const QString& caption, bool checked = false);
    bool value() const { return isChecked(); }
    // Selecting clears the other buttons of its group; clearing leaves the group with none
    // selected (Qt alone would refuse to clear the selected button of a group).
    void setValue(bool v);
    // A choice with weight of its own (the station's input method): an arrow key moves to the
    // group's next button without choosing it, as Tab does; Space or a click chooses. Qt chooses
    // the button an arrow moves to, and a stray arrow after Shift+Tab changed the choice.
    void setChosenOnlyDeliberately() { deliberate_ = true; }
    std::function<void()> Action;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool deliberate_ = false;
};

class EditField : public QLineEdit {
    Q_OBJECT
public:
    EditField(QWidget* parent, const QString& name, int left, int top, int width, int height,
              const QString& text = {});
    std::function<void()> TextChange;
    // A key typed into the field, as the codes of platform/Keys.h, with the text it types;
    // return true to consume the key.
    std::function<bool(int key, const QString& text)> KeyDown;
    std::function<void()> LostFocus;
    // A mouse press in the field (x, y in the field); return true to consume it.
    std::function<bool(int x, int y)> MouseDown;
    void setBackColor(const QColor& c);
    QColor backColor() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    TextArea(QWidget* parent, const QString& name, int left, int top, int width, int height,
             const QString& text = {});
    QString text() const { return toPlainText(); }
    void setText(const QString& t) { setPlainText(t); }
    std::function<void()> TextChange;
};

class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    PopupMenu(QWidget* parent, const QString& name, int left, int top, int width, int height);
    ~PopupMenu() override;
    void addRow(const QString& item) { addItem(item); }
    void deleteAllRows() { clear(); }
    int listCount() const { return count(); }
    QString list(int i) const { return itemText(i); }
    int listIndex() const { return currentIndex(); }
    // Choosing an item from code fires Change as a user's choice does.
    void setListIndex(int i) { setCurrentIndex(i); }
    QString text() const { return currentIndex() >= 0 ? currentText() : QString(); }
    std::function<void()> Change;
    // The organiser picked an item, whichever way: a click on it in the open list, a double
    // click there, Return in the open list, or on the closed control Return (the item it shows),
    // a cursor key or a letter (the item shown after the key). Fired once per pick, also when the
    // pick is the item already shown, which fires no Change: a list that always shows an item
    // must let the organiser choose the one it shows. Return on the closed control is taken as a
    // pick only where Chosen is handled; elsewhere it goes on to the window's default button.
    std::function<void()> Chosen;
    std::function<void()> MouseEnter;

protected:
    void enterEvent(QEnterEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fireChosen();
    // A key on the closed control is being handled: the pick is reported once the key is done.
    bool keyPicking_ = false;
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    GroupBox(QWidget* parent, const QString& name, int left, int top, int width, int height,
             const QString& caption);
};

class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    ProgressBar(QWidget* parent, const QString& name, int left, int top, int width, int height);
};

// Two small arrow buttons, up and down.
class LittleArrows : public QWidget {
    Q_OBJECT
public:
    LittleArrows(QWidget* parent, const QString& name, int left, int top, int width, int height);
    std::function<void()> Up;
    std::function<void()> Down;
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }

private:
    QPushButton* up_;
    QPushButton* down_;
};

// Tab panel: value() is the index of the page shown; Change follows every change of page.
class TabPanel : public QTabWidget {
    Q_OBJECT
public:
    TabPanel(QWidget* parent, const QString& name, int left, int top, int width, int height,
             const QStringList& captions);
    int value() const { return currentIndex(); }
    void setValue(int i);
    QWidget* page(int i) const { return widget(i); }
    // A control placed on a page keeps its window coordinates: it goes onto a layer laid
    // over the panel's page area, one layer per page, and only the shown page's layer is
    // visible. A control's own hidden state is left alone.
    void addToPage(int page, QWidget* control);
    void addToPage(int page, ListBox& list);
    std::function<void()> Change;
    // The control of the panel's window that had the keys when the shown page last changed (a list
    // rather than the editor of its cell), noted before that page's controls were hidden and Qt
    // moved the focus on to a control still in sight; null when the keys were elsewhere.
    // A page changed by the organiser on the tab bar leaves a cell being typed in open, neither
    // committed nor checked: given the keys back once its page is shown again, the typing goes on
    // with the caret where it was. Should the page change stand, the cell is committed after
    // Change, as leaving it does.
    QWidget* keysBeforeTheChange() const { return keysBefore_; }

private:
    QWidget* layer(int page);
    void showPage(int page);
    std::vector<QWidget*> layers_;
    QPointer<QWidget> keysBefore_;
    // The page is being changed by the program (setValue), not by the organiser on the tab bar.
    bool settingValue_ = false;
};

// A filled oval (indicators such as the backup light) or a filled rectangle.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum class Form { Oval, Rectangle };
    Shape(QWidget* parent, const QString& name, int left, int top, int width, int height,
          Form form, const QColor& fill);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Form form_;
    QColor fill_;
};

// A timer with the three modes of the original controls: off, single shot and periodic.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Multiple };
    Timer(QObject* parent, const QString& name, int periodMs, Mode mode = Mode::Off);
    Mode mode() const { return mode_; }
    void setMode(Mode m);
    int period() const { return timer_.interval(); }
    void setPeriod(int ms);
    bool running() const { return timer_.isActive(); }
    std::function<void()> Action;

private:
    QTimer timer_;
    Mode mode_;
};
