#include "bureau.h"

// On Windows the library takes the icon from the program's resources, by
// the name allegro_icon (windows/feu.rc, made from data/icons), and titles
// the window with the program's name, as on Linux. Windows has no window
// class for taskbars to group by: they group by program. Nothing is left
// to do before allegro_init.
void bureau_identite()
{
}
