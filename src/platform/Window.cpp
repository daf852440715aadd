#include "platform/Window.h"

#include "platform/Dialogs.h"
#include "platform/Frame.h"
#include "platform/Keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

bool Window::applicationQuitting = false;

namespace {
// Front-to-back order of the open windows: index 0 is the front window.
std::vector<Window*>& zOrder()
{
    static std::vector<Window*> list;
    return list;
}

// Routes the sub-window's close box to the window's own close request.
class SubWindowCloseFilter : public QObject {
public:
    explicit SubWindowCloseFilter(Window* w) : QObject(w), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close && w_ && !w_->isClosed()) {
            e->ignore();
            w_->close();
            return true;
        }
        return false;
    }

private:
    QPointer<Window> w_;
};
} // namespace

Window::Window(const QString& className, const QString& title, int width, int height, Kind kind)
    : QWidget(nullptr), className_(className), title_(title), kind_(kind)
{
    setObjectName(className);
    setWindowTitle(title);
    resize(width, height);
    // The design size is the least the window is shown at: controls are placed within it.
    setMinimumSize(width, height);
    if (kind == Kind::Dialog) setWindowFlags(Qt::Dialog);
    zOrder().push_back(this);
}

Window::~Window()
{
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    if (sub_) {
        sub_->setWidget(nullptr);
        delete sub_.data();
    }
}

void Window::setTitle(const QString& t)
{
    title_ = t;
    setWindowTitle(t);
    if (sub_) sub_->setWindowTitle(t);
}

void Window::setBackgroundColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

QWidget* Window::container() const
{
    return sub_ ? static_cast<QWidget*>(sub_.data()) : const_cast<Window*>(this);
}

void Window::bringToFront()
{
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    z.insert(z.begin(), this);
}

void Window::show()
{
    if (closed_) return;
    if (kind_ == Kind::Document && !sub_ && Frame::instance()) {
        sub_ = Frame::instance()->area()->addSubWindow(this);
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        sub_->setWindowTitle(title_);
        sub_->adjustSize();
        sub_->installEventFilter(new SubWindowCloseFilter(this));
    }
    shown_ = true;
    QWidget* c = container();
    c->show();
    QWidget::show();
    c->raise();
    if (sub_ && Frame::instance()) Frame::instance()->area()->setActiveSubWindow(sub_);
    else activateWindow();
    bringToFront();
    Event_Activate();
}

void Window::hide()
{
    shown_ = false;
    container()->hide();
}

void Window::showModal()
{
    if (closed_) return;
    ++modalDepth_;
    QPointer<Window> self(this);
    show();
    if (!Dialogs().driveModal(*this)) {
        if (kind_ == Kind::Dialog) setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        while (self && !self->closed_ && self->shown_) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (self) --modalDepth_;
}

bool Window::close()
{
    if (closed_) return true;
    QPointer<Window> self(this);
    if (Event_CancelClose(applicationQuitting)) return false;
    if (!self) return true;
    closed_ = true;
    Event_Close();
    shown_ = false;
    container()->hide();
    auto& z = zOrder();
    z.erase(std::remove(z.begin(), z.end(), this), z.end());
    deleteLater();
    return true;
}

std::vector<Window*> Window::openWindows()
{
    std::vector<Window*> out;
    for (Window* w : zOrder())
        if (!w->closed_) out.push_back(w);
    return out;
}

Window* Window::frontWindow()
{
    for (Window* w : zOrder())
        if (!w->closed_ && w->shown_) return w;
    return nullptr;
}

void Window::closeEvent(QCloseEvent* e)
{
    // A top-level window's close box: the same close request as close().
    if (closed_) {
        e->accept();
        return;
    }
    e->ignore();
    close();
}

void Window::mousePressEvent(QMouseEvent* e)
{
    Event_MouseDown(int(e->position().x()), int(e->position().y()));
    QWidget::mousePressEvent(e);
}

void Window::keyPressEvent(QKeyEvent* e)
{
    const int code = KeyCode(*e);
    if (code != 0 && Event_KeyDown(code)) return;
    QWidget::keyPressEvent(e);
}

bool Window::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && shown_ && !closed_) {
        if (zOrder().empty() || zOrder().front() != this) {
            bringToFront();
            Event_Activate();
        }
    }
    return QWidget::event(e);
}
