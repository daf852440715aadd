#pragma once
// The completion pass that ends every registration import and the rescheduling of the
// roster: it gives each student without one a judge room, a slot and an audition time.

// Runs the completion pass over the whole roster, keeping every student's ID.
void CompleteImportedStudents();
