#include "PtyTransport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

void SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int SpeedToBaud(speed_t s)
{
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

QString ErrnoText(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PtyTransport::PtyTransport() = default;

PtyTransport::~PtyTransport()
{
    Close();
    for (int& fd : m_wake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool PtyTransport::Open(QString* error)
{
    if (m_master >= 0) {
        if (error) *error = QStringLiteral("already open");
        return false;
    }
    if (m_wake[0] < 0) {
        if (::pipe(m_wake) != 0) {
            if (error) *error = ErrnoText("pipe");
            return false;
        }
        SetNonBlocking(m_wake[0]);
        SetNonBlocking(m_wake[1]);
        ::fcntl(m_wake[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(m_wake[1], F_SETFD, FD_CLOEXEC);
    }

    termios tio{};
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    char name[128] = {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, &tio, nullptr) != 0) {
        if (error) *error = ErrnoText("openpty");
        return false;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(master);
    m_master = master;
    m_keptSlave = slave;
    m_path = QString::fromLocal8Bit(name);
    return true;
}

void PtyTransport::Wait(int timeoutMs, bool wantRead, bool wantWrite)
{
    pollfd fds[2] = {};
    nfds_t n = 0;
    fds[n++] = pollfd{m_wake[0], POLLIN, 0};
    if (m_master >= 0 && (wantRead || wantWrite)) {
        short events = 0;
        if (wantRead) events |= POLLIN;
        if (wantWrite) events |= POLLOUT;
        fds[n++] = pollfd{m_master, events, 0};
    }
    const int rc = ::poll(fds, n, timeoutMs);
    if (rc > 0 && (fds[0].revents & POLLIN)) {
        char drain[64];
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
}

void PtyTransport::Wake()
{
    if (m_wake[1] < 0) return;
    const char b = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t rc = ::write(m_wake[1], &b, 1);
}

long PtyTransport::Read(char* buffer, std::size_t capacity)
{
    if (m_master < 0) return -1;
    const ssize_t rc = ::read(m_master, buffer, capacity);
    if (rc > 0) return static_cast<long>(rc);
    if (rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // With our own slave kept open, EIO or EOF means the pair is broken.
    return rc == 0 ? 0 : -1;
}

long PtyTransport::Write(const char* data, std::size_t count)
{
    if (m_master < 0) return -1;
    const ssize_t rc = ::write(m_master, data, count);
    if (rc >= 0) return static_cast<long>(rc);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

int PtyTransport::PortBaud() const
{
    if (m_keptSlave < 0) return 0;
    termios tio{};
    if (::tcgetattr(m_keptSlave, &tio) != 0) return 0;
    return SpeedToBaud(::cfgetospeed(&tio));
}

void PtyTransport::Close()
{
    if (m_keptSlave >= 0) ::close(m_keptSlave);
    if (m_master >= 0) ::close(m_master);
    m_keptSlave = -1;
    m_master = -1;
}

} // namespace sim
