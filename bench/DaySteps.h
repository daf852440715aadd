#pragma once
// The day's bulk steps, each timed by one function over the event the program holds (see
// BenchProgram.h), so that the benchmarks of each part and the day's figures (bench_day.cpp)
// time the same work at any size.

#include <benchmark/benchmark.h>

// bench_eventdata.cpp: File > Save, an automatic backup (written at once) and File > Open of
// the held event (saved once to a file of its own), and their yardsticks: the same file's bytes
// read, decoded and split into lines; the lines joined, encoded and written whole to another
// file in a plain write, synced to the disk as the save's file is.
void TimeEventSave(benchmark::State& state);
void TimeEventBackup(benchmark::State& state);
void TimeEventOpen(benchmark::State& state);
void TimeEventFileYardstickRead(benchmark::State& state);
void TimeEventFileYardstickWrite(benchmark::State& state);

// bench_schedule.cpp: the completion pass over the roster shuffled as an import leaves it (the
// held event not judged).
void TimeCompletionPass(benchmark::State& state);

// bench_results.cpp: the full ranking and seating (0 plain, 1 grade-restricted, 2 relational).
void TimeArrangeResults(benchmark::State& state, int mode);

// bench_judging.cpp: the last of a plain student's five cards, from its bytes to the posted
// student (decode, totals, judged card, results row, re-sort); with backup, automatic backups
// are on and the backup's start (the copy of the event) is timed with it, its writing waited
// for outside the timing.
void TimeCardPosted(benchmark::State& state, bool backup);

// bench_roster.cpp: the roster's Find for a text no row holds (every cell read).
void TimeRosterFind(benchmark::State& state);

#ifdef TESSIVAR_TEST_DATA
// bench_remote.cpp: the held event's registration served by the tests' FTP server on
// 127.0.0.1 (one file per school), downloaded through the download window into a dated folder
// and handed to the import; with process, the roster emptied (outside the timing) and the
// import's Process timed too, in the counter "process_ms". The held event is changed.
void TimeRemoteDownload(benchmark::State& state, bool process);

// bench_mail.cpp: every school's results e-mailed to the tests' mail server on 127.0.0.1.
void TimeSendRun(benchmark::State& state);
#endif
