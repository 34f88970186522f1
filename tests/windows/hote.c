/* A window for feu.scr's preview, as the screensaver settings make one:
 * hote W H FOLDER makes a borderless window of W x H pixels, prints its
 * HWND in decimal, then every 20 ms looks in FOLDER (a Windows path) for
 * "taille", holding "W H", to take that size, and for "fin", to destroy
 * its window and end. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static char taille[MAX_PATH], fin[MAX_PATH];

static void CALLBACK regarde(HWND w, UINT m, UINT_PTR id, DWORD t)
{
    (void)m, (void)id, (void)t;
    FILE *f = fopen(taille, "rb");
    if (f) {
        int l, h;
        if (fscanf(f, "%d %d", &l, &h) == 2)
            SetWindowPos(w, NULL, 0, 0, l, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        fclose(f);
        DeleteFileA(taille);
    }
    if (GetFileAttributesA(fin) != INVALID_FILE_ATTRIBUTES) {
        DestroyWindow(w);
        PostQuitMessage(0);
    }
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    snprintf(taille, sizeof taille, "%s\\taille", argv[3]);
    snprintf(fin, sizeof fin, "%s\\fin", argv[3]);
    WNDCLASSA c = {0};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(NULL);
    c.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    c.lpszClassName = "hote";
    RegisterClassA(&c);
    /* The preview draws over the whole of it: no child may be clipped out. */
    HWND w = CreateWindowExA(0, "hote", "hote", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, atoi(argv[1]),
                             atoi(argv[2]), NULL, NULL, c.hInstance, NULL);
    if (!w)
        return 1;
    printf("%llu\n", (unsigned long long)(UINT_PTR)w);
    fflush(stdout);
    SetTimer(w, 1, 20, regarde);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0)
        DispatchMessageA(&m);
    return 0;
}
