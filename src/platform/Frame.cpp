#include "platform/Frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>

static Frame* g_frame = nullptr;

Frame::Frame() : area_(new QMdiArea(this))
{
    g_frame = this;
    setWindowTitle(QStringLiteral("Tessivar"));
    setCentralWidget(area_);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When the active window goes, the one active before it comes back, not the next one made.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    resize(1200, 800);
}

Frame::~Frame()
{
    if (g_frame == this) g_frame = nullptr;
}

Frame* Frame::instance() { return g_frame; }

void Frame::subWindowGone()
{
    // The area fits its scroll range to its shown windows when one of them moves or resizes,
    // not when one is hidden; a move that moves nothing has it do so now.
    const QList<QMdiSubWindow*> subs = area_->subWindowList();
    if (subs.isEmpty()) return;
    QMoveEvent moved(subs.first()->pos(), subs.first()->pos());
    QCoreApplication::sendEvent(subs.first(), &moved);
}

void Frame::closeEvent(QCloseEvent* e)
{
    // The quit guard decides; if it lets the program quit, it closes the frame itself.
    e->ignore();
    if (quitRequested) quitRequested();
}
