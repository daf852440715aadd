#include "platform/Frame.h"

#include <QCloseEvent>
#include <QMdiArea>

static Frame* g_frame = nullptr;

Frame::Frame() : area_(new QMdiArea(this))
{
    g_frame = this;
    setWindowTitle(QStringLiteral("Tessivar"));
    setCentralWidget(area_);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(1200, 800);
}

Frame::~Frame()
{
    if (g_frame == this) g_frame = nullptr;
}

Frame* Frame::instance() { return g_frame; }

void Frame::closeEvent(QCloseEvent* e)
{
    // The quit guard decides; if it lets the program quit, it closes the frame itself.
    e->ignore();
    if (quitRequested) quitRequested();
}
