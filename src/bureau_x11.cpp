#include "bureau.h"

#include <allegro.h>
#include <xalleg.h>

#include "icone.xpm"

// Defined by the library's X port but declared in none of its headers.
extern "C" void *allegro_icon;

void bureau_identite()
{
    // The library reads the icon once, when it makes the window: it never
    // writes to it.
    allegro_icon = const_cast<char **>(icone_xpm);
    xwin_set_window_name(BUREAU_NOM, BUREAU_CLASSE);
}
