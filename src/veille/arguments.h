// feu.scr's command line, as Windows gives it to a screensaver, read
// without windows.h so that the native tests read it too.
#pragma once

#include <cstdint>
#include <string>

enum MODE_SCR {
    SCR_PLEIN,     // /s: over the whole screen, until the user comes back
    SCR_APERCU,    // /p HWND: in the settings' preview
    SCR_REGLAGES,  // /c, /c:HWND, or nothing: its settings
    SCR_REFUS      // anything else
};

struct ARGUMENTS {
    MODE_SCR mode = SCR_REFUS;
    uint64_t fenetre = 0;  // the HWND given, 0 for none
    std::string faute;     // on SCR_REFUS, the message to show
};

// ligne: the command line less the program's name, as WinMain has it.
// "/" or "-", the letter in any case, then the HWND after ":" or spaces.
ARGUMENTS lit_arguments(const std::string &ligne);
