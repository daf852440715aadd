#pragma once
// Judging tests that print to a CUPS scheduler of their own, with the system's printers (and so
// its queue) in place of the scripted ones; skipped where no scheduler can run.

#include "support/CupsScheduler.h"

#include <gtest/gtest.h>

#include <optional>

template <class Base>
class OnAPrintScheduler : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        cups.limitJobs(jobLimit());
        QString why;
        if (!cups.start(&why)) GTEST_SKIP() << "No print scheduler of the test's own: " << why.toStdString();
        system_.emplace();
    }
    void TearDown() override
    {
        // As the test's own would go at its end: the printers first, then the scheduler.
        system_.reset();
        cups.stop();
        Base::TearDown();
    }
    // The most jobs the scheduler keeps at once (its own default when 0).
    virtual int jobLimit() const { return 0; }
    CupsScheduler cups;

private:
    std::optional<SystemPrintersWhileHere> system_;
};
