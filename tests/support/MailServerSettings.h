#pragma once
// The program's mail server settings pointed at a test mail server on 127.0.0.1, with no login
// and time-outs far beyond any pause of a loaded machine.

#include <QtGlobal>

void UseTestMailServer(quint16 port, int replyTimeoutMs = 60000);
