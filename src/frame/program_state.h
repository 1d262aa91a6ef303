// Program start: every module's state back to zero.
#pragma once

void ResetProgramState();
