/*
 * Takes a snapshot of the live GDI objects, pictures and heap bytes, and keeps a text ready for
 * the moment the process dies. SetLastWords fills a static buffer and, on its first call, hooks
 * either the sanitizer's death callback or plain signal handlers; both routes end in SayLastWords.
 */
#include "live_memory.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "gdi/gdi.h"
#include "ole/picture.h"
#include "support/live_heap.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own interface.
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts);
extern "C" void __sanitizer_set_death_callback(void (*callback)());
#define TARNVEL_SOAK_SANITIZER 1
#endif

namespace soaktest {

namespace {

// Written outside any signal and read by the handlers: a fixed buffer.
char lastWords[512] = {0};

void SayLastWords() {
    const size_t length = std::strlen(lastWords);
    if (length) {
        const ssize_t written = ::write(STDERR_FILENO, lastWords, length);
        static_cast<void>(written);
    }
}

[[maybe_unused]] void OnFatalSignal(int signal) {
    SayLastWords();
    // With the default action restored, raising the signal again ends the process with the
    // original signal as its cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

LiveReading ReadLive(int64_t command) {
    LiveReading reading;
    reading.command = command;
    reading.gdiObjects = gdi::CountLiveObjects().Total();
    reading.pictures = ole::CountLivePictures();
    reading.heapBytes = testsupport::LiveHeapBytes();
    return reading;
}

void PrintHeapByPlace(bool everyPlace) {
#ifdef TARNVEL_SOAK_SANITIZER
    if (everyPlace)
        __sanitizer_print_memory_profile(100, 1000000);
    else
        __sanitizer_print_memory_profile(90, 30);
#else
    static_cast<void>(everyPlace);
#endif
}

void SetLastWords(const std::string& words) {
    static bool installed = false;
    if (!installed) {
        installed = true;
#ifdef TARNVEL_SOAK_SANITIZER
        // the sanitizer reports fatal signals itself, then calls this
        __sanitizer_set_death_callback(SayLastWords);
#else
        for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, OnFatalSignal);
#endif
    }
    // Copies at most 511 bytes, so the buffer's last byte stays zero; longer text is cut off.
    std::strncpy(lastWords, words.c_str(), sizeof lastWords - 1);
}

}  // namespace soaktest
