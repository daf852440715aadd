#pragma once

#include "app/DataWindow.h"

class LinksWindow : public DataWindow {
    Q_OBJECT
public:
    LinksWindow();
};

LinksWindow& Links();
