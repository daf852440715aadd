/*
 * Holds a transfer's next step until two flags, one for the reply and one for the data end, are
 * both set; the later event calls finish.
 */
#include "ftp/FTPTransferCompletion.h"

#include <utility>

void FTPTransferCompletion::Begin()
{
    m_active = true;
    m_replySeen = false;
    m_dataEnded = false;
    m_goOn = nullptr;
}

void FTPTransferCompletion::ReplySeen(std::function<void()> goOn)
{
    if (!m_active) {
        if (goOn)
            goOn();
        return;
    }
    m_replySeen = true;
    m_goOn = std::move(goOn);
    if (m_dataEnded)
        finish();
}

void FTPTransferCompletion::DataEnded()
{
    // An end that comes before Begin is not remembered.
    if (!m_active)
        return;
    m_dataEnded = true;
    if (m_replySeen)
        finish();
}

void FTPTransferCompletion::Reset()
{
    m_active = false;
    m_replySeen = false;
    m_dataEnded = false;
    m_goOn = nullptr;
}

// The step runs after the state is cleared: it may begin the next transfer.
void FTPTransferCompletion::finish()
{
    // Reset empties m_goOn, so the step is moved out first.
    std::function<void()> goOn = std::move(m_goOn);
    Reset();
    if (Whole && !Whole())
        return;
    if (goOn)
        goOn();
}
