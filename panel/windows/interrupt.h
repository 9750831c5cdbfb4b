// interrupt.h - Ctrl-C, Ctrl-Break and closing the console window stop a run cleanly.
//
// The console control handler stops the run where it is: ffmpeg is stopped,
// every file the run created and has not handed over (temporary files,
// frames of a batch not yet kept, the folder lock) is removed, "panel:
// interrupted" is printed and the exit code is 130, as a shell reports an
// interrupted program.
#pragma once

constexpr int kExitInterrupted = 130;

void install_interrupt_handler();
