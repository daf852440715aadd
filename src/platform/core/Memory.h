#pragma once
// How the program asks the C library to manage its memory.

// A save or an open of a large event builds and drops a hundred megabytes of small texts and
// one large buffer. By default the C library hands such memory back to the system at once and
// takes it again, page by page, at the next save: on a full event that page-faulting is half a
// save's time. Kept for reuse instead, a second save costs about half as much. Called once,
// before anything is allocated in earnest; does nothing where the C library has no such setting.
void KeepFreedMemoryForReuse();
