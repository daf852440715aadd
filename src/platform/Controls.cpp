#include "platform/Controls.h"

#include "platform/DialogKeys.h"
#include "platform/Keys.h"
#include "platform/PasteCheck.h"
#include "platform/ListBox.h"
#include "platform/ListView.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

void PlaceControl(QWidget* w, const QString& name, int left, int top, int width, int height)
{
    w->setObjectName(name);
    w->setGeometry(left, top, width, height);
}

StaticText::StaticText(QWidget* parent, const QString& name, int left, int top, int width,
                       int height, const QString& text, bool multiline)
    : QLabel(text, parent), text_(text)
{
    PlaceControl(this, name, left, top, width, height);
    setWordWrap(multiline);
    setAlignment(multiline ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
}

void StaticText::setText(const QString& t)
{
    setText(t, 0, 0);
}

void StaticText::setText(const QString& t, qsizetype from, qsizetype length)
{
    text_ = t;
    cutFrom_ = std::clamp<qsizetype>(from, 0, t.size());
    cutLength_ = std::clamp<qsizetype>(length, 0, t.size() - cutFrom_);
    showLine();
}

void StaticText::setStandingText(const QString& t, Standing place)
{
    standing_ = t;
    place_ = place;
    showLine();
}

void StaticText::setCutAtEnd(bool on)
{
    cutAtEnd_ = on;
    showLine();
}

void StaticText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (cutAtEnd_) showLine();
}

void StaticText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (cutAtEnd_ && event->type() == QEvent::FontChange) showLine();
}

void StaticText::showLine()
{
    const bool over = !standing_.isEmpty() && (text_.isEmpty() || place_ == Standing::OverText);
    const QString& line = over ? standing_ : text_;
    if (!cutAtEnd_) {
        QLabel::setText(line);
        return;
    }
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width() - 2 * margin();
    QString shown = line;
    if (metrics.horizontalAdvance(line) > room && !over && cutLength_ > 0) {
        const QString before = line.left(cutFrom_), after = line.mid(cutFrom_ + cutLength_);
        const int left = room - metrics.horizontalAdvance(before + after);
        const QString part = metrics.elidedText(line.mid(cutFrom_, cutLength_), Qt::ElideRight, left);
        // Cut to nothing but its "…" or less, the part gives way to the line's own end cut.
        if (part.size() > 1) shown = before + part + after;
    }
    shown = metrics.elidedText(shown, Qt::ElideRight, room);
    QLabel::setText(shown);
    setToolTip(shown == line ? QString() : line);
}

void StaticText::setTextColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void StaticText::setBold(bool b)
{
    QFont f = font();
    f.setBold(b);
    setFont(f);
}

void StaticText::setTextSize(int points)
{
    // Windows are laid out in pixels and their text sizes in points of a 72-dpi screen, where a
    // point is a pixel: sized so, a text fits the box it was laid out for on any screen (as
    // points of a 96-dpi screen it would be a third larger and run out of its box).
    QFont f = font();
    if (points > 0) f.setPixelSize(points);
    setFont(f);
}

PushButton::PushButton(QWidget* parent, const QString& name, int left, int top, int width,
                       int height, const QString& caption)
    : QPushButton(DialogKeys::ShownWithoutAccessKey(caption), parent)
{
    PlaceControl(this, name, left, top, width, height);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (Action) Action();
    });
    DialogKeys::installFor(this);
    DialogKeys::PushAtOnceByAccessKey(*this);
}

QString PushButton::caption() const { return DialogKeys::PlainCaption(text()); }

void PushButton::setCaption(const QString& c)
{
    setText(DialogKeys::ShownWithoutAccessKey(c));
    DialogKeys::captionChanged(*this);
}

CheckBox::CheckBox(QWidget* parent, const QString& name, int left, int top, int width,
                   int height, const QString& caption, bool checked)
    : QCheckBox(caption, parent)
{
    PlaceControl(this, name, left, top, width, height);
    setChecked(checked);
    connect(this, &QCheckBox::clicked, this, [this] {
        if (Action) Action();
    });
}

void CheckBox::setValue(bool v)
{
    setChecked(v);
}

RadioButton::RadioButton(QWidget* parent, const QString& name, int left, int top, int width,
                         int height, const QString& caption, bool checked)
    : QRadioButton(caption, parent)
{
    PlaceControl(this, name, left, top, width, height);
    setChecked(checked);
    connect(this, &QRadioButton::clicked, this, [this] {
        if (Action) Action();
    });
}

void RadioButton::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    const bool arrow = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
    if (!deliberate_ || !arrow || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QRadioButton::keyPressEvent(e);
        return;
    }
    // The group's buttons in their order, round from the last to the first.
    QList<RadioButton*> group;
    for (QObject* o : parent() ? parent()->children() : QObjectList())
        if (auto* b = qobject_cast<RadioButton*>(o); b && b->isVisible() && b->isEnabled()) group << b;
    const qsizetype at = group.indexOf(this);
    if (at >= 0 && group.size() > 1) {
        const qsizetype step = k == Qt::Key_Up || k == Qt::Key_Left ? -1 : 1;
        group[(at + step + group.size()) % group.size()]->setFocus(Qt::TabFocusReason);
    }
    e->accept();
}

void RadioButton::setValue(bool v)
{
    if (v || !isChecked()) {
        setChecked(v);
        return;
    }
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

EditField::EditField(QWidget* parent, const QString& name, int left, int top, int width,
                     int height, const QString& text)
    : QLineEdit(text, parent)
{
    PlaceControl(this, name, left, top, width, height);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (TextChange) TextChange();
    });
    // Text pasted into the field goes through KeyDown as typed text does.
    CheckPastedText(*this, [this](int key, const QString& text) { return KeyDown && KeyDown(key, text); });
}

void EditField::setBackColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

QColor EditField::backColor() const
{
    return palette().color(QPalette::Base);
}

void EditField::mousePressEvent(QMouseEvent* e)
{
    if (MouseDown && MouseDown(int(e->position().x()), int(e->position().y()))) return;
    QLineEdit::mousePressEvent(e);
}

void EditField::keyPressEvent(QKeyEvent* e)
{
    if (RefuseCommandCharacter(*e)) return;
    const int code = KeyCode(*e);
    if (code != 0 && KeyDown && KeyDown(code, e->text())) return;
    QLineEdit::keyPressEvent(e);
}

void EditField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (LostFocus) LostFocus();
}

namespace {
// Refuses the typing of a letter with Alt in the text areas it watches (platform/Keys.h).
class CommandCharacterRefusal : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        return e->type() == QEvent::KeyPress && RefuseCommandCharacter(*static_cast<QKeyEvent*>(e));
    }
};

QObject* commandCharacterRefusal()
{
    static CommandCharacterRefusal* refusal = new CommandCharacterRefusal;
    return refusal;
}
} // namespace

TextArea::TextArea(QWidget* parent, const QString& name, int left, int top, int width,
                   int height, const QString& text)
    : QPlainTextEdit(text, parent)
{
    PlaceControl(this, name, left, top, width, height);
    // Tab moves to the next control, as in every other field: no text of the program holds a
    // tab typed by hand (a mail heading would carry it to every school).
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (TextChange) TextChange();
    });
    // A letter with Alt that opened nothing types nothing here either.
    installEventFilter(commandCharacterRefusal());
}

namespace {

// The property of a drop-down that holds the key (Return, Enter or Escape) that closed its open
// list and that key's time stamp, until the key's press has come.
const char* const kKeyClosedList = "tessivarKeyClosedList";

bool closesOpenList(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Return in the open list picks the item, and Escape closes the list, as the key's shortcut offer
// reaches the list (Qt offers a key as a shortcut before it presses it): the list closes there,
// and the press itself then goes to the control, now closed, where Return would be a second pick
// or go on to the window's default button, and Escape would go on to its Cancel. Notes the key,
// so that its press is known for the one that closed the list; forgotten at the press (wherever
// it goes) or at the next key let go.
class KeyInOpenList : public QObject {
public:
    explicit KeyInOpenList(QComboBox* combo) : QObject(combo), combo_(combo) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const bool onList = watched != combo_;
        if (e->type() == QEvent::KeyRelease || (onList && e->type() == QEvent::KeyPress))
            combo_->setProperty(kKeyClosedList, QVariant());
        if (!onList || e->type() != QEvent::ShortcutOverride || !combo_->view()->isVisible()) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (closesOpenList(k->key()))
            combo_->setProperty(kKeyClosedList, QVariantList{k->key(), QVariant::fromValue<quint64>(k->timestamp())});
        return false;
    }

private:
    QComboBox* combo_;
};

} // namespace

PopupMenu::PopupMenu(QWidget* parent, const QString& name, int left, int top, int width,
                     int height)
    : QComboBox(parent)
{
    PlaceControl(this, name, left, top, width, height);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (Change) Change();
    });
    // A pick from the open list (a click, Return), the item already shown included.
    connect(this, &QComboBox::activated, this, [this] {
        if (!keyPicking_) fireChosen();
    });
    // A double click on an item of the open list picks it, as a click does: the list's own
    // handling of the second click left the list open and the pick unmade.
    view()->viewport()->installEventFilter(this);
    auto* keyInList = new KeyInOpenList(this);
    view()->installEventFilter(keyInList);
    installEventFilter(keyInList);
}

PopupMenu::~PopupMenu()
{
    // The list's parts are destroyed after this body and send events on their way out: the
    // filter must not look at a control half destroyed.
    view()->viewport()->removeEventFilter(this);
}

void PopupMenu::fireChosen()
{
    if (Chosen) Chosen();
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == view()->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled)) {
            setCurrentIndex(index.row());
            hidePopup();
            fireChosen();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void PopupMenu::keyPressEvent(QKeyEvent* e)
{
    // The press of the Return that has just picked an item in the open list and closed it, or of
    // the Escape that closed it: that was the whole of the key (see KeyInOpenList).
    const QVariantList closedBy = property(kKeyClosedList).toList();
    setProperty(kKeyClosedList, QVariant());
    if (closesOpenList(e->key()) && closedBy.size() == 2 && closedBy[0].toInt() == e->key() &&
        closedBy[1].value<quint64>() == e->timestamp()) {
        e->accept();
        return;
    }
    // The open list takes its keys itself; Alt with an arrow opens it, which is no pick yet.
    if (view()->isVisible() || (e->modifiers() & Qt::AltModifier)) {
        QComboBox::keyPressEvent(e);
        return;
    }
    bool picks = false;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The item shown is picked; without a handler the key goes on to the default button.
        if (!Chosen || count() == 0) break;
        e->accept();
        fireChosen();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        picks = true;
        break;
    default:
        // A letter or digit picks the item it begins; Space (which opens the list) and the
        // rest are the control's.
        picks = !e->text().isEmpty() && e->text().at(0).isLetterOrNumber() &&
                !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    }
    if (!picks || count() == 0) {
        QComboBox::keyPressEvent(e);
        return;
    }
    // Picked even where the key moved nowhere (the first item and Up, the only one): the item
    // shown after the key is the organiser's pick.
    const QPointer<PopupMenu> self(this);
    keyPicking_ = true;
    QComboBox::keyPressEvent(e);
    if (!self) return;
    keyPicking_ = false;
    if (!view()->isVisible()) fireChosen();
}

void PopupMenu::enterEvent(QEnterEvent* e)
{
    QComboBox::enterEvent(e);
    if (MouseEnter) MouseEnter();
}

GroupBox::GroupBox(QWidget* parent, const QString& name, int left, int top, int width,
                   int height, const QString& caption)
    : QGroupBox(caption, parent)
{
    PlaceControl(this, name, left, top, width, height);
}

ProgressBar::ProgressBar(QWidget* parent, const QString& name, int left, int top, int width,
                         int height)
    : QProgressBar(parent)
{
    PlaceControl(this, name, left, top, width, height);
    setTextVisible(false);
}

LittleArrows::LittleArrows(QWidget* parent, const QString& name, int left, int top, int width,
                           int height)
    : QWidget(parent), up_(new QPushButton(QStringLiteral("\u25B2"), this)),
      down_(new QPushButton(QStringLiteral("\u25BC"), this))
{
    PlaceControl(this, name, left, top, width, height);
    up_->setGeometry(0, 0, width, height / 2);
    down_->setGeometry(0, height / 2, width, height - height / 2);
    up_->setObjectName(name + QStringLiteral("Up"));
    down_->setObjectName(name + QStringLiteral("Down"));
    connect(up_, &QPushButton::clicked, this, [this] {
        if (Up) Up();
    });
    connect(down_, &QPushButton::clicked, this, [this] {
        if (Down) Down();
    });
}

TabPanel::TabPanel(QWidget* parent, const QString& name, int left, int top, int width,
                   int height, const QStringList& captions)
    : QTabWidget(parent)
{
    PlaceControl(this, name, left, top, width, height);
    for (const QString& c : captions) addTab(new QWidget, c);
    connect(this, &QTabWidget::currentChanged, this, [this](int i) {
        QWidget* keys = parentWidget() ? parentWidget()->focusWidget() : nullptr;
        for (QWidget* w = keys ? keys->parentWidget() : nullptr; w && w != parentWidget(); w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w)) keys = w;
        keysBefore_ = keys;
        // Hidden with its page, the cell's editor would lose the keys and be committed as if the
        // organiser had left it.
        const QPointer<ListView> typedIn = settingValue_ ? nullptr : dynamic_cast<ListView*>(keys);
        if (typedIn) typedIn->pageLeaving();
        showPage(i);
        if (typedIn) typedIn->pageLeft();
        const QPointer<TabPanel> self(this);
        if (Change) Change();
        if (self && typedIn) typedIn->pageChangeStood();
    });
}

void TabPanel::setValue(int i)
{
    const bool was = std::exchange(settingValue_, true);
    setCurrentIndex(i);
    settingValue_ = was;
}

QWidget* TabPanel::layer(int page)
{
    if (page < 0) return nullptr;
    while (int(layers_.size()) <= page) {
        auto* l = new QWidget(parentWidget());
        const int top = tabBar()->sizeHint().height();
        l->setGeometry(geometry().adjusted(1, top + 1, -1, -1));
        l->setObjectName(objectName() + QStringLiteral("Page%1").arg(layers_.size()));
        l->setVisible(int(layers_.size()) == currentIndex());
        layers_.push_back(l);
    }
    return layers_[size_t(page)];
}

void TabPanel::addToPage(int page, QWidget* control)
{
    QWidget* l = layer(page);
    if (!l) return;
    const bool hidden = control->isHidden();
    const QPoint at = control->pos() - l->pos();
    control->setParent(l);
    control->move(at);
    if (!hidden) control->show();
    l->raise();
}

void TabPanel::addToPage(int page, ListBox& list)
{
    if (QWidget* v = list.view()) addToPage(page, v);
}

void TabPanel::showPage(int page)
{
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i]->setVisible(int(i) == page);
}

Shape::Shape(QWidget* parent, const QString& name, int left, int top, int width, int height,
             Form form, const QColor& fill)
    : QWidget(parent), form_(form), fill_(fill)
{
    PlaceControl(this, name, left, top, width, height);
}

void Shape::setFillColor(const QColor& c)
{
    fill_ = c;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill_);
    p.setPen(Qt::black);
    QRect r = rect().adjusted(0, 0, -1, -1);
    if (form_ == Form::Oval) p.drawEllipse(r);
    else p.drawRect(r);
}

Timer::Timer(QObject* parent, const QString& name, int periodMs, Mode mode)
    : QObject(parent), mode_(Mode::Off)
{
    setObjectName(name);
    timer_.setInterval(periodMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (mode_ == Mode::Single) mode_ = Mode::Off;
        if (Action) Action();
    });
    setMode(mode);
}

void Timer::setMode(Mode m)
{
    mode_ = m;
    timer_.stop();
    if (m == Mode::Off) return;
    timer_.setSingleShot(m == Mode::Single);
    timer_.start();
}

void Timer::setPeriod(int ms)
{
    timer_.setInterval(ms);
    if (mode_ != Mode::Off) setMode(mode_);
}
