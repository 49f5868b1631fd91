// An image that the X server reads and writes through shared memory, for a benchmark that puts or
// takes a window's pixels with the least copying any X client can have.
#pragma once

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace bench {

class SharedImage {
public:
    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    ~SharedImage() { Free(); }

    // A new image of width x height in the screen's default visual, shared with the server of
    // `dpy` (the one before is freed); false when the server or the system refuses.
    bool Make(Display* dpy, int width, int height) {
        Free();
        dpy_ = dpy;
        const int screen = DefaultScreen(dpy);
        image_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen),
                                 static_cast<unsigned>(DefaultDepth(dpy, screen)), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr) return false;
        const std::size_t bytes =
            static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height);
        shm_.shmid = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            Free();
            return false;
        }
        void* at = ::shmat(shm_.shmid, nullptr, 0);
        if (at != reinterpret_cast<void*>(-1)) {
            shm_.shmaddr = image_->data = static_cast<char*>(at);
            shm_.readOnly = False;
            attached_ = XShmAttach(dpy, &shm_) != 0;
            XSync(dpy, False);
        }
        // Marked for removal once the server holds it too: it goes when the last side lets go.
        ::shmctl(shm_.shmid, IPC_RMID, nullptr);
        if (!attached_) {
            Free();
            return false;
        }
        return true;
    }

    XImage* Image() const { return image_; }

    // Lets go of the image (before the connection closes).
    void Free() {
        if (image_ == nullptr) return;
        if (attached_) {
            XShmDetach(dpy_, &shm_);
            XSync(dpy_, False);
        }
        if (shm_.shmaddr != nullptr) ::shmdt(shm_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        shm_ = XShmSegmentInfo{};
        attached_ = false;
    }

private:
    Display* dpy_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false;
};

}  // namespace bench
