#pragma once

// Stands in for the system's file calls in a test process, so that a write
// can be caught half done: a child forked to be killed stops for good at the
// step chosen, after one byte to the signal handle says it is there.
enum class THeldStep { None, Fsync, Rename };

void HoldWritesAt(THeldStep step, int signalHandle);

// Unnamed temporary files (O_TMPFILE) fail from now on, as on a file system
// that has none.
void RefuseUnnamedFiles(bool refuse);
