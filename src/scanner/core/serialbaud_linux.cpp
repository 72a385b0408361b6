// Kept apart from <termios.h>, whose structures clash with the kernel's.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace vk {

// Sets a line speed the terminal interface has no constant for (14400).
int setCustomLineSpeed(int fd, int rate)
{
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = speed_t(rate);
    tio.c_ospeed = speed_t(rate);
    if (::ioctl(fd, TCSETS2, &tio) != 0)
        return errno;
    return 0;
}

// The output speed the driver runs the line at.
int readLineSpeed(int fd, int *rate)
{
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    *rate = int(tio.c_ospeed);
    return 0;
}

} // namespace vk
