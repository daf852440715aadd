#pragma once

// The end of one transfer of a file or a listing. The server's final reply on
// the control connection (226, or 250 after an upload) and the end of the data
// connection arrive in either order; a step machine may go on only when both
// have been seen, and the data end means every byte handled: the file written,
// flushed and closed, or the listing handed over. Every machine that moves data
// gives its next step to ReplySeen instead of taking it at the reply; the data
// connection calls DataEnded. Whichever comes second runs the step.

#include <functional>

class FTPTransferCompletion
{
public:
    // A transfer starts: neither its reply nor its data end has been seen.
    void Begin();
    // The final reply has arrived; goOn runs now when the data has ended, else
    // when it does. Without a transfer under way goOn runs at once.
    void ReplySeen(std::function<void()> goOn);
    // The data side has finished (see above).
    void DataEnded();
    // Forgets the transfer and a step still waiting (the operation has ended).
    void Reset();

    bool WaitingForData() const { return m_active && m_replySeen && !m_dataEnded; }

    // Runs when a transfer has both its final reply and its data end, before the step: true
    // when what it carried arrived whole; false when it did not (a file shorter than its
    // listing gave it), and the operation has then ended, so the step does not run. Set
    // once by the session.
    std::function<bool()> Whole;

private:
    void finish();

    bool m_active = false;
    bool m_replySeen = false;
    bool m_dataEnded = false;
    std::function<void()> m_goOn;
};
