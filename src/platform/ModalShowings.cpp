/*
 * Counts showings and Sequels in one shared object; whichever count reaches zero last lets
 * settle() announce the end.
 */
#include "platform/ModalShowings.h"

ModalShowings& ModalShowings::instance()
{
    static ModalShowings showings;
    return showings;
}

bool ModalShowings::any()
{
    return instance().up_;
}

void ModalShowings::begin()
{
    ModalShowings& all = instance();
    ++all.showings_;
    // Still set while a Sequel outlives the last showing, so a box that follows emits no second
    // true.
    if (all.up_) return;
    all.up_ = true;
    emit all.upChanged(true);
}

void ModalShowings::end()
{
    ModalShowings& all = instance();
    --all.showings_;
    all.settle();
}

void ModalShowings::settle()
{
    if (!up_ || showings_ > 0 || sequels_ > 0) return;
    // Cleared before the signal, so a listener calling any() already gets false.
    up_ = false;
    emit upChanged(false);
}

ModalShowings::Sequel::Sequel()
{
    ++instance().sequels_;
}

ModalShowings::Sequel::~Sequel()
{
    ModalShowings& all = instance();
    --all.sequels_;
    all.settle();
}
