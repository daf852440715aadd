#pragma once
// A disk that fills part way through a write, for as long as the object lives: the process may
// make no file larger than the limit, as a nearly full disk allows. A write that reaches it then
// fails with the system's "File too large" instead of killing the process (SIGXFSZ is ignored).
// The limit and the signal's handler are put back as they were when the object goes. The limit
// is the whole process's: it holds on every thread, the backup's worker too.

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!set_) std::signal(SIGXFSZ, handler_);
    }
    ~FileSizeLimit()
    {
        if (!set_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit holds (tests assert it before they rely on it).
    bool ok() const { return set_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
    bool set_ = false;
};
