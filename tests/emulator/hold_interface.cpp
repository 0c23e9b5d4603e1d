// hold-interface: claims a USB device's interface 0 the way a program using the device does, and holds it until told to let go.
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr unsigned release_poll_interval_us = 50000;
// Never outlives the test that started it by much: five minutes at most.
constexpr int max_polls = 6000;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold-interface DEVICE_NODE RELEASE_FILE\n"
                             "Claims interface 0 of the device and holds it until RELEASE_FILE exists.\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR);
    if (fd < 0) {
        std::perror("hold-interface: open");
        return 1;
    }
    unsigned int interface = 0;
    if (::ioctl(fd, USBDEVFS_CLAIMINTERFACE, &interface) < 0) {
        std::perror("hold-interface: claim");
        return 1;
    }
    std::printf("hold-interface: holding %s\n", argv[1]);
    std::fflush(stdout);
    for (int i = 0; i < max_polls && ::access(argv[2], F_OK) != 0; ++i)
        ::usleep(release_poll_interval_us);
    ::ioctl(fd, USBDEVFS_RELEASEINTERFACE, &interface);
    ::close(fd);
    return 0;
}
