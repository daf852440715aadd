#include "platform/ModalShowings.h"

ModalShowings& ModalShowings::instance()
{
    static ModalShowings showings;
    return showings;
}

bool ModalShowings::any()
{
    return instance().up_ > 0;
}

void ModalShowings::begin()
{
    ModalShowings& all = instance();
    if (all.up_++ == 0) emit all.upChanged(true);
}

void ModalShowings::end()
{
    ModalShowings& all = instance();
    if (--all.up_ == 0) emit all.upChanged(false);
}
