/* Preloaded into feu-film by its tests: every fsync fails with EIO, as on a
 * disk that took the bytes and then could not keep them. */
#include <errno.h>

int fsync(int fd)
{
    (void)fd;
    errno = EIO;
    return -1;
}

int fdatasync(int fd)
{
    (void)fd;
    errno = EIO;
    return -1;
}
