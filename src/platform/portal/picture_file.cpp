#include "portal/picture_file.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

namespace portal {
namespace {

// An open file descriptor, closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool NotBefore(const timespec& time, const timespec& since) {
    return time.tv_sec > since.tv_sec || (time.tv_sec == since.tv_sec && time.tv_nsec >= since.tv_nsec);
}

// The system's temporary folder is where xdg-desktop-portal-wlr writes; a
// portal started in our session shares our TMPDIR.
bool IsPortalFolder(int folder) {
    struct stat opened {};
    if (::fstat(folder, &opened) != 0) return false;
    const char* tmpdir = std::getenv("TMPDIR");
    for (const char* candidate : {"/tmp", tmpdir}) {
        struct stat known {};
        if (candidate != nullptr && *candidate != '\0' && ::stat(candidate, &known) == 0 && S_ISDIR(known.st_mode) &&
            SameFile(known, opened)) {
            return true;
        }
    }
    return false;
}

// The name must still be the file that was read, itself and not a link to it.
bool MadeForThisRequest(int folder, const char* name, const struct stat& opened, const timespec& sentAt) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISREG(named.st_mode) && SameFile(named, opened) && named.st_uid == ::getuid() &&
           NotBefore(named.st_mtim, sentAt) && NotBefore(named.st_ctim, sentAt) && IsPortalFolder(folder);
}

// The bytes come from each pixel's value, not its memory, so they are
// B,G,R,X whatever the machine's byte order.
bool CopyPixels(const QImage& image, Screenshot& shot) {
    shot.width = image.width();
    shot.height = image.height();
    const std::size_t width = std::size_t(shot.width);
    try {
        shot.pixels.resize(width * 4 * std::size_t(shot.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < shot.height; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* to = shot.pixels.data() + width * 4 * std::size_t(y);
        for (std::size_t x = 0; x < width; ++x, to += 4) {
            to[0] = uint8_t(qBlue(from[x]));
            to[1] = uint8_t(qGreen(from[x]));
            to[2] = uint8_t(qRed(from[x]));
            to[3] = uint8_t(qAlpha(from[x]));
        }
    }
    return true;
}

}  // namespace

timespec RequestTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

ScreenshotOutcome ReadPictureFile(const QString& path, const timespec& sentAt) {
    ScreenshotOutcome outcome;
    const std::string unreadable = "The desktop portal's picture could not be read (" + path.toStdString() + ").";
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folderName = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = encoded.mid(slash + 1);

    const Descriptor folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without O_NONBLOCK a pipe would hold us until someone writes to it.
    const Descriptor file(folder ? ::openat(folder.get(), name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)
                                 : -1);
    struct stat opened {};
    if (!file || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        outcome.reason = unreadable;
        return outcome;
    }
    QImage image;
    QFile device;
    if (device.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        // The format from the bytes, whatever the name says.
        image = QImageReader(&device).read();
        device.close();
    }
    if (image.isNull()) {
        outcome.reason = unreadable;
        return outcome;
    }
    // The file has served once decoded.
    if (MadeForThisRequest(folder.get(), name.constData(), opened, sentAt)) ::unlinkat(folder.get(), name.constData(), 0);

    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !CopyPixels(image, outcome.shot)) {
        outcome.shot = Screenshot();
        outcome.reason = "The desktop portal's picture is too large to hold in memory.";
        return outcome;
    }
    outcome.taken = true;
    return outcome;
}

}  // namespace portal
