// feu.scr: the fire as a Windows screensaver, on GDI alone. /s covers the
// whole virtual screen with one window, a fire of its own in each
// monitor; /p HWND draws in a child of the settings' preview; /c says
// there is nothing to set. The page goes to the screen as a 32-bit
// top-down DIB of its box, the rest black.

#include <windows.h>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "veille/arguments.h"
#include "veille/veille.h"

// A move of the pointer of this many pixels or fewer does not end the
// saver: mice and desks make such moves by themselves.
const int TREMBLEMENT = 4;

// One fire per monitor, in its part of the window.
struct ECRAN {
    RECT zone;                    // the monitor in the window's coordinates
    VEILLE *veille;
    CADRE cadre;                  // the page's box in the zone
    std::vector<uint32_t> image;  // the box's pixels, row after row from the top
    std::vector<int> colonnes;
    uint32_t pixels[256];
    unsigned char (*copie)[800];  // the page as last drawn
    bool changees[600];
};

static std::vector<ECRAN> ecrans;
static MODE_SCR mode;
static HWND fenetre, parent;
static POINT depart;  // where the pointer was when the saver started
static bool bords;    // the black around the boxes needs drawing, and the
                      // boxes whole, not only what changed

static void place(ECRAN &e, const RECT &zone)
{
    e.zone = zone;
    e.cadre = veille_cadre(zone.right - zone.left, zone.bottom - zone.top);
    e.image.assign((size_t)e.cadre.largeur * e.cadre.hauteur, 0);
    e.colonnes.resize(e.cadre.largeur);
    bords = true;
}

static void ajoute(const RECT &zone, unsigned graine)
{
    ECRAN e{};
    e.veille = new VEILLE;
    e.copie = new unsigned char[600][800];
    veille_demarre(e.veille, graine, calendrier_intervalle(VEILLE_DELAI, VEILLE_RAFALES));
    veille_pixels(e.veille->couleurs, 0xff0000, 0xff00, 0xff, e.pixels);
    place(e, zone);
    ecrans.push_back(std::move(e));
}

static unsigned graine(int ecran)
{
    return veille_graine((unsigned)time(nullptr), (unsigned long)ecran, (unsigned)GetCurrentProcessId());
}

static BOOL CALLBACK moniteur(HMONITOR, HDC, LPRECT r, LPARAM)
{
    // Monitors in the virtual screen's coordinates; the window starts at
    // its top-left corner.
    RECT z = *r;
    OffsetRect(&z, -GetSystemMetrics(SM_XVIRTUALSCREEN), -GetSystemMetrics(SM_YVIRTUALSCREEN));
    ajoute(z, graine((int)ecrans.size()));
    return TRUE;
}

static void montre(HDC dc)
{
    // The preview's window is another program's, which may paint over
    // it: drawn whole every frame. Our own window only where the page
    // changed, a band of rows, since most of it stays black.
    bool tout = bords || mode == SCR_APERCU;
    if (bords) {
        RECT r;
        GetClientRect(fenetre, &r);
        FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        bords = false;
    } else if (mode == SCR_APERCU) {
        // What the preview's window painted after a resize, around the box.
        for (const ECRAN &e : ecrans) {
            const CADRE &c = e.cadre;
            LONG x0 = e.zone.left + c.x, y0 = e.zone.top + c.y, x1 = x0 + c.largeur, y1 = y0 + c.hauteur;
            const RECT autour[] = {{e.zone.left, e.zone.top, e.zone.right, y0},
                                   {e.zone.left, y1, e.zone.right, e.zone.bottom},
                                   {e.zone.left, y0, x0, y1},
                                   {x1, y0, e.zone.right, y1}};
            for (const RECT &r : autour)
                if (r.right > r.left && r.bottom > r.top)
                    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        }
    }
    for (ECRAN &e : ecrans) {
        const CADRE &c = e.cadre;
        int y0, y1;
        bool change = veille_bande(e.veille, c, e.copie, e.changees, &y0, &y1);
        if (c.largeur <= 0 || c.hauteur <= 0 || (!tout && !change))
            continue;
        if (tout)
            y0 = 0, y1 = c.hauteur;
        veille_dessine(e.veille, e.pixels, c, e.image.data(), (size_t)c.largeur * 4, 4, e.colonnes.data(),
                       tout ? nullptr : e.changees);
        if (y1 <= y0)
            continue;
        // The band as a top-down DIB of its own.
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = c.largeur;
        bi.bmiHeader.biHeight = -(y1 - y0);
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, e.zone.left + c.x, e.zone.top + c.y + y0, c.largeur, y1 - y0, 0, 0, 0, y1 - y0,
                          &e.image[(size_t)y0 * c.largeur], &bi, DIB_RGB_COLORS);
    }
}

// In the preview, through the preview window's own DC, over our child
// that covers it (no DCX_CLIPCHILDREN): under Wine, a child of another
// process's window has no surface of its own, and what is drawn through
// its DC never reaches the screen.
static void montre_image()
{
    HWND w = mode == SCR_APERCU ? parent : fenetre;
    HDC dc = mode == SCR_APERCU ? GetDCEx(parent, nullptr, DCX_CACHE) : GetDC(fenetre);
    if (!dc)
        return;
    montre(dc);
    ReleaseDC(w, dc);
}

static void image_suivante()
{
    for (ECRAN &e : ecrans)
        veille_image(e.veille);
    montre_image();
}

// The preview's window can change size under us, and go.
static bool suit_parent()
{
    if (!IsWindow(parent))
        return false;
    RECT r;
    GetClientRect(parent, &r);
    RECT a = ecrans[0].zone;
    if (r.right != a.right || r.bottom != a.bottom) {
        MoveWindow(fenetre, 0, 0, r.right, r.bottom, FALSE);
        place(ecrans[0], r);
    }
    return true;
}

static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wp, LPARAM lp)
{
    bool plein = mode == SCR_PLEIN;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        bords = true;
        montre_image();
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        if (plein) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (plein) {
            POINT p;
            GetCursorPos(&p);
            if (abs(p.x - depart.x) > TREMBLEMENT || abs(p.y - depart.y) > TREMBLEMENT)
                DestroyWindow(w);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
        if (plein)
            DestroyWindow(w);
        return 0;
    case WM_SYSCOMMAND:
        // Not another saver over this one.
        if ((wp & 0xfff0) == SC_SCREENSAVE || (wp & 0xfff0) == SC_MONITORPOWER)
            return 0;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(w, message, wp, lp);
}

static long long maintenant()
{
    static LARGE_INTEGER frequence;
    if (!frequence.QuadPart)
        QueryPerformanceFrequency(&frequence);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    long long f = frequence.QuadPart;
    // In nanoseconds, without overflowing after a few minutes' uptime.
    return t.QuadPart / f * 1000000000LL + t.QuadPart % f * 1000000000LL / f;
}

static int boucle()
{
    // Timeouts to the millisecond, not to the system's 15.6 ms tick, or
    // 60 frames a second would come out as 32.
    timeBeginPeriod(1);
    long long periode = VEILLE_DELAI * 1000LL, echeance = maintenant();
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                timeEndPeriod(1);
                return (int)m.wParam;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (mode == SCR_APERCU && !suit_parent()) {
            timeEndPeriod(1);
            return 0;
        }
        long long t = maintenant();
        if (t >= echeance) {
            image_suivante();
            echeance = veille_echeance(echeance, maintenant(), periode);
            continue;
        }
        DWORD ms = (DWORD)((echeance - t + 999999) / 1000000);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR ligne, int)
{
    ARGUMENTS a = lit_arguments(ligne ? ligne : "");
    mode = a.mode;
    parent = (HWND)(uintptr_t)a.fenetre;
    switch (mode) {
    case SCR_REFUS:
        MessageBoxA(nullptr, a.faute.c_str(), "feu.scr", MB_OK | MB_ICONERROR);
        return 2;
    case SCR_REGLAGES:
        MessageBoxA(IsWindow(parent) ? parent : nullptr,
                    "This screensaver has no settings: the fire runs at 60 frames a second, with a burst of "
                    "particles every three seconds or so, on every monitor.",
                    "feu", MB_OK | MB_ICONINFORMATION);
        return 0;
    case SCR_APERCU:
        // A preview whose window is already gone has nothing to show.
        if (!IsWindow(parent))
            return 1;
        break;
    case SCR_PLEIN: break;
    }

    WNDCLASSA classe{};
    classe.style = CS_HREDRAW | CS_VREDRAW;
    classe.lpfnWndProc = procedure;
    classe.hInstance = instance;
    classe.hIcon = LoadIconA(instance, "feu");
    classe.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    classe.lpszClassName = "feu-veille";
    RegisterClassA(&classe);

    if (mode == SCR_APERCU) {
        RECT r;
        GetClientRect(parent, &r);
        fenetre = CreateWindowExA(0, "feu-veille", "feu", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, r.right,
                                  r.bottom, parent, nullptr, instance, nullptr);
        if (!fenetre)
            return 1;
        ajoute(r, graine(0));
    } else {
        GetCursorPos(&depart);
        int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        int l = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        EnumDisplayMonitors(nullptr, nullptr, moniteur, 0);
        if (ecrans.empty())
            ajoute(RECT{0, 0, l, h}, graine(0));
        fenetre = CreateWindowExA(WS_EX_TOPMOST, "feu-veille", "feu", WS_POPUP | WS_VISIBLE, x, y, l, h, nullptr,
                                  nullptr, instance, nullptr);
        if (!fenetre)
            return 1;
        ShowCursor(FALSE);
        SetForegroundWindow(fenetre);
        SetFocus(fenetre);
    }
    return boucle();
}
