/* The hooks' journal, for the demo's (demo/cale.c) and the Windows
 * screensaver's (windows/cale_veille.cpp): one line appended to the file
 * FEU_CALE_JOURNAL names, opened and closed each time so that the tests
 * read every line as soon as it is written. C and C++ alike. */
#ifndef FEU_JOURNAL_H
#define FEU_JOURNAL_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void journal(const char *format, ...)
{
    const char *nom = getenv("FEU_CALE_JOURNAL");
    if (!nom)
        return;
    FILE *f = fopen(nom, "ab"); /* Linux line ends, as the tests read them */
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

#endif
